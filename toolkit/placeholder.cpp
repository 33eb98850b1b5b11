// Keeps the library non-empty until its first component lands.
namespace zuvo_toolkit_placeholder {
int placeholder = 0;
}
