// Keeps the library non-empty until its first component lands.
namespace zuvo_ordering_placeholder {
int placeholder = 0;
}
