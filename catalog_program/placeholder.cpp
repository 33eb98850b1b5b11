// Keeps the library non-empty until its first component lands.
namespace zuvo_catalog_program_placeholder {
int placeholder = 0;
}
