/*
 * Holds the pieces of an invoice between the step that makes them and the step that uses them.
 * Texts wait in one first-in, first-out queue per key, page counts in a queue of their own, and
 * charges in a vector that end_composition leaves alone. There is no locking, and the composing
 * code shares the single instance from invoice_store.
 */
#include "ordering/invoice_store.h"

#include <algorithm>

namespace ord {

void InvoiceStore::append_section(const std::string& key, std::string text) {
    sections_[key].push_back(std::move(text));
}

std::optional<std::string> InvoiceStore::section_entry(const std::string& key) const {
    auto it = sections_.find(key);
    // take_sections can empty a queue and leave its key in the map, so finding the key does not
    // prove that there is a text.
    if (it == sections_.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

std::vector<std::string> InvoiceStore::section_entries(const std::string& key) const {
    auto it = sections_.find(key);
    if (it == sections_.end()) return {};
    return {it->second.begin(), it->second.end()};
}

std::vector<std::string> InvoiceStore::take_sections(const std::string& key, std::size_t n) {
    std::vector<std::string> out;
    auto it = sections_.find(key);
    if (it == sections_.end()) return out;
    auto& q = it->second;
    n = std::min(n, q.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(std::move(q.front()));
        q.pop_front();
    }
    return out;
}

void InvoiceStore::start_page_count(int count) { page_counts_.push_back(count); }

std::optional<int> InvoiceStore::current_page_count() const {
    if (page_counts_.empty()) return std::nullopt;
    return page_counts_.front();
}

// The raised count goes to the back of the queue. With a single count this is a plain increment;
// counts of 2 and 5 become 5 and 3, and the next call raises the 5.
bool InvoiceStore::count_page() {
    if (page_counts_.empty()) return false;
    int c = page_counts_.front();
    page_counts_.pop_front();
    page_counts_.push_back(c + 1);
    return true;
}

void InvoiceStore::add_charge(InvoiceCharge charge) { charges_.push_back(std::move(charge)); }

// The pointer leads into the charge vector, so use it before the next add_charge or clear_charges,
// either of which can leave it dangling.
const InvoiceCharge* InvoiceStore::named_charge(const std::string& group, const std::string& label) const {
    for (const auto& c : charges_)
        if (c.name == group && c.label == label) return &c;
    return nullptr;
}

void InvoiceStore::end_composition() {
    sections_.clear();
    page_counts_.clear();
}

InvoiceStore& invoice_store() {
    static InvoiceStore s;
    return s;
}

}  // namespace ord
