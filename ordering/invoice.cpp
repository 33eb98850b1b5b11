/*
 * Builds the invoice text in two stages: each step leaves its piece in the shared store under a
 * section key, then compose collects the pieces and joins them in page order. A step that fails
 * ends the composition with no text, except the charge step, whose failure is noticed later by its
 * missing section. compose_invoice wraps this so that the store's texts are cleared before and
 * after every run, also when something throws.
 */
#include "ordering/invoice.h"

#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/error_messages.h"
#include "ordering/charges.h"
#include "ordering/invoice_store.h"
#include "ordering/listing.h"
#include "runtime/format.h"
#include "runtime/strings.h"

namespace ord {
namespace {

const std::string kStars(65, '*');

bool compose_letter_head(InvoiceStore& store, const InvoiceSources& sources) {
    auto text = sources.system_text("Letter Head");
    if (!text) return false;
    std::string head = "\t" + kStars + "\n" + section_lines(*text, "\t") + "\t" + kStars + "\n";
    store.append_section("Letter Head", std::move(head));
    return true;
}

// Reads the fields in two groups with an error code for each: the first six decide whether there
// is a customer at all, the rest whether the address is complete. Apart from the name and the
// state, a field only has to be present and may be blank.
bool compose_customer_block(InvoiceStore& store, const InvoiceSources& sources) {
    const tk::Symbol first_six[] = {cp::kCustName, cp::kCustCompany, cp::kCustMailstop,
                                    cp::kCustAddress, cp::kCustCity, cp::kCustState};
    std::vector<std::string> f;
    for (const auto& field : first_six) {
        auto text = sources.customer_field(field);
        // Stopping at the first missing field leaves f short, which the size test below relies on.
        // That test must come before f[0] is looked at.
        if (!text) break;
        f.push_back(std::move(*text));
    }
    if (f.size() != 6 || !rt::holds_token(f[0])) {
        sources.report_error(cp::kErrNoCustomerData);
        return false;
    }
    auto state = state_code(f[5]);
    auto zip = sources.customer_field(cp::kCustZip);
    auto phone = sources.customer_field(cp::kCustPhone);
    auto fax = sources.customer_field(cp::kCustFax);
    if (!state || !zip || !phone || !fax) {
        sources.report_error(cp::kErrCustomerAddress);
        return false;
    }
    // The city, state and zip share a line: "Reno", "nv" and "89501" give "Reno, NV 89501".
    std::string block = f[0] + "\n" + f[1] + "\n" + f[2] + "\n" + f[3] + "\n" + f[4] + ", " + *state + " " + *zip +
                        "\nPhone : " + *phone + "  FAX : " + *fax;
    store.append_section("Customer data", section_lines(block, "\t\t"));
    return true;
}

std::optional<std::string> compose(InvoiceStore& store, const InvoiceSources& sources) {
    if (!compose_letter_head(store, sources)) return std::nullopt;
    if (!compose_customer_block(store, sources)) return std::nullopt;
    // The result is not needed here: a failed step stores no "charge" section, and that is
    // reported once the item and listing steps have run.
    compute_charges(store, sources);
    if (!store_item_lines(store, sources)) return std::nullopt;
    store_footer_text(store, sources);
    if (!build_listing_pages(store)) return std::nullopt;

    auto charge = store.section_entry("charge");
    if (!charge) {
        sources.report_error(cp::kErrNoShippingCharge);
        return std::nullopt;
    }
    auto letter_head = store.section_entry("Letter Head");
    auto customer = store.section_entry("Customer data");
    auto footer = store.section_entry("Footer");
    auto listing = store.section_entry("listing");
    // Read only after build_listing_pages has run, so that the first page can state the count.
    auto pages = store.current_page_count();
    if (!letter_head || !customer || !footer || !listing || !pages) return std::nullopt;
    std::string page_line = rt::format_text(
        "                                                             Page 1 of %2d", *pages);
    std::string date = sources.date_text();
    // A missing payment method prints as an empty text, while a missing number stops the invoice.
    std::string method = sources.payment_method().value_or("");
    auto number = sources.payment_number();
    if (!number) {
        sources.report_error(cp::kErrNoPaymentNumber);
        return std::nullopt;
    }

    std::string out;
    // The 256 bytes cover the fixed words, the date and the payment line. This is a reservation,
    // not a limit: a longer text still grows.
    out.reserve(letter_head->size() + customer->size() + charge->size() + footer->size() + listing->size() + 256);
    out += *letter_head;
    out += "\tDate : ";
    out += date;
    out += "\n\n\n\tShip to :\n";
    out += *customer;
    out += "\n\n";
    out += *charge;
    out += "\n\n\tPayment using ";
    out += method;
    out += " : ";
    out += *number;
    out += "\n\n";
    out += *footer;
    out += "\n\n";
    out += page_line;
    out += "\n\f\n";
    out += *listing;
    return out;
}

}  // namespace

std::optional<std::string> compose_invoice(const InvoiceSources& sources) {
    InvoiceStore& store = invoice_store();
    // Texts left under the same keys would be found first by section_entry, so the store must
    // start empty. It is shared, so a composition started inside another would wipe the outer
    // one's pieces.
    store.end_composition();
    std::optional<std::string> text;
    try {
        // The lambda holds references to locals, so in_one_read must run it before returning. If
        // it is never run, text stays empty and the caller gets no invoice.
        auto reads = [&] { text = compose(store, sources); };
        if (sources.in_one_read)
            sources.in_one_read(reads);
        else
            reads();
    } catch (...) {
        store.end_composition();
        throw;
    }
    // The result holds its own copies of the sections, so the store can be emptied before it is
    // returned.
    store.end_composition();
    return text;
}

InvoiceSources& program_invoice_sources() {
    static InvoiceSources s;
    return s;
}

std::optional<std::string> invoice_text() { return compose_invoice(program_invoice_sources()); }

}  // namespace ord
