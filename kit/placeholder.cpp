// Keeps the library non-empty until its first component lands.
namespace zuvo_kit_placeholder {
int placeholder = 0;
}
