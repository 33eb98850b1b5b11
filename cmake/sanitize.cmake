# ZUVO_SANITIZE: every target built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding stops the program.
if(ZUVO_SANITIZE)
  if(ZUVO_FUZZ)
    message(FATAL_ERROR "ZUVO_SANITIZE and ZUVO_FUZZ are separate builds")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
