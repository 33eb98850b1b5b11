// An invoice's sources held in plain data, for the composer's tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ordering/invoice.h"
#include "runtime/terms.h"

namespace ord_test {

// Supplies the composer's tests with an in-memory shop and short builders for its records and
// charges. A test fills or changes the plain fields of a Shop and passes sources() on; the
// callbacks read those fields at the time of each call, so a later change is seen too. Reported
// error codes flow back into the same Shop. The callbacks hold a pointer to the Shop, which
// therefore must stay in place and outlive them.
inline std::string sp(std::size_t n) { return std::string(n, ' '); }
inline std::string rule(char c) { return std::string(65, c); }

// The order of the fields matters: listed_item expects "line" first and "price" second, by
// position as well as by name.
inline rt::TaggedRecord product(std::string line, double price, std::string desc = "") {
    return {{rt::FieldText{"line", std::move(line)}, rt::FieldReal{"price", price},
             rt::FieldText{"desc", std::move(desc)}}};
}
inline rt::TaggedRecord ordered(int item, int qty, double ext) {
    return {{rt::FieldInt{"row", item}, rt::FieldInt{"qty", qty}, rt::FieldReal{"ext", ext}}};
}
// Without a base name; the tests on uncomputable charges build a fixed amount on a named base by
// hand.
inline rt::Charge dollars(double v) { return {v, rt::ChargeKind::dollor, std::nullopt}; }
// No name means the percentage is taken of the order subtotal.
inline rt::Charge percent(double v) { return {v, rt::ChargeKind::percent, std::nullopt}; }
inline rt::Charge percent_of(double v, std::string name) { return {v, rt::ChargeKind::percent, std::move(name)}; }
// The compiler keeps each place as its name and its code.
inline rt::Description to(std::vector<rt::Charge> charges, std::vector<std::string> states) {
    return {std::move(charges), std::move(states)};
}

// The fields are not tied to each other: nothing derives the subtotal from the orders or checks
// that an ordered item has a product, so a test sets each part it relies on.
struct Shop {
    std::map<std::string, std::string> sections;
    std::map<std::string, rt::StatementList> scripts;
    std::map<std::string, std::string> customer;
    std::vector<std::string> categories;                                     // ordered, in order-file order
    std::map<std::string, std::vector<rt::TaggedRecord>> orders;             // per category, in file order
    std::map<std::pair<std::string, int>, rt::TaggedRecord> products;
    double subtotal = 0.0;
    // Reset to nullopt, these three mean that nothing is chosen or typed, which differs from an
    // empty text.
    std::optional<std::string> shipping = "UPS";
    std::optional<std::string> payment = "VISA";
    std::optional<std::string> number = "1234";
    std::string date = "26  Dec 2026";
    // When false, ordered_categories yields nullopt, as opposed to the empty list of an order
    // without items.
    bool orders_readable = true;
    std::vector<int> reported;

    // Replaces the whole map. Mail stop and fax are present but empty, which an invoice accepts; a
    // test erases a key to get a missing field.
    void fill_customer(std::string state) {
        customer = {{"s_cust_name", "Ann Lee"}, {"s_cust_company", "Lee Co"}, {"s_cust_mailstop", ""},
                    {"s_cust_address", "1 Oak Rd"}, {"s_cust_city", "Atlanta"}, {"s_cust_state", std::move(state)},
                    {"s_cust_zip", "30301"}, {"s_cust_phone", "555-1234"}, {"s_cust_fax", ""}};
    }

    ord::InvoiceSources sources() {
        ord::InvoiceSources s;
        s.system_text = [this](const std::string& k) -> std::optional<std::string> {
            auto it = sections.find(k);
            if (it == sections.end()) return std::nullopt;
            return it->second;
        };
        s.compiled_script = [this](const std::string& k) -> std::optional<rt::StatementList> {
            auto it = scripts.find(k);
            if (it == scripts.end()) return std::nullopt;
            return it->second;
        };
        s.customer_field = [this](const std::string& f) -> std::optional<std::string> {
            auto it = customer.find(f);
            if (it == customer.end()) return std::nullopt;
            return it->second;
        };
        s.ordered_categories = [this]() -> std::optional<std::vector<std::string>> {
            if (!orders_readable) return std::nullopt;
            return categories;
        };
        s.ordered_items = [this](const std::string& c) -> std::optional<std::vector<rt::TaggedRecord>> {
            // operator[] adds an empty list for a category without orders, so this source does not
            // fail.
            return orders[c];
        };
        s.read_item = [this](const std::string& c, int item) -> std::optional<rt::TaggedRecord> {
            auto it = products.find({c, item});
            if (it == products.end()) return std::nullopt;
            return it->second;
        };
        s.order_subtotal = [this] { return subtotal; };
        s.shipping_method = [this] { return shipping; };
        s.payment_method = [this] { return payment; };
        s.payment_number = [this] { return number; };
        s.date_text = [this] { return date; };
        s.report_error = [this](int code) { reported.push_back(code); };
        return s;
    }
};

}  // namespace ord_test
