// The invoice composer's store: the pieces of one composition, its page
// count and the charge entries. Lookups by key give the first entry with
// that key first, the later ones in store order.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ord {

// One computed charge: its group ("Subtotal", "Tax" or "Shipping"), its
// label (the statement or method), its line text and its amount, unrounded.
struct InvoiceCharge {
    std::string name;
    std::string label;
    std::string text;
    double amount = 0.0;
    bool operator==(const InvoiceCharge&) const = default;
};

class InvoiceStore {
public:
    void append_section(const std::string& key, std::string text);
    // The first text under the key.
    std::optional<std::string> section_entry(const std::string& key) const;
    // Every text under the key, in store order.
    std::vector<std::string> section_entries(const std::string& key) const;
    // Removes the first n texts under the key (all, when fewer) and gives them.
    std::vector<std::string> take_sections(const std::string& key, std::size_t n);

    void start_page_count(int count);
    std::optional<int> current_page_count() const;
    // Raises the first page count by one; fails when there is none.
    bool count_page();

    void add_charge(InvoiceCharge charge);
    const std::vector<InvoiceCharge>& charges() const { return charges_; }
    // The first charge of a group whose label equals the text byte for byte.
    const InvoiceCharge* named_charge(const std::string& group, const std::string& label) const;
    void clear_charges() { charges_.clear(); }

    // Removes every text and page count (the end of a composition); the
    // charges stay until the next charge step.
    void end_composition();

private:
    // Texts are only ever looked up by key, so each key keeps its own queue.
    std::map<std::string, std::deque<std::string>> sections_;
    std::deque<int> page_counts_;
    std::vector<InvoiceCharge> charges_;
};

// The program's one store.
InvoiceStore& invoice_store();

}  // namespace ord
