/*
 * Turns the Tax and Shipping scripts into charges in the store, then into the "charge" text.
 * compute_charges puts the subtotal in first, since each percent charge without a named base reads
 * it back from there. The tax pass applies the matching charges of every statement, the shipping
 * pass those of the chosen method alone; both go through apply_charge, which computes an amount
 * and appends it, so a later charge can build on an earlier one. compose_charge_text then reads
 * only the store, never the scripts. Amounts stay unrounded until they are printed.
 */
#include "ordering/charges.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "catalog_program/start_state.h"
#include "ordering/item_rows.h"
#include "runtime/format.h"
#include "runtime/strings.h"

namespace ord {
namespace {

const std::string kSubtotal = "Subtotal";
const std::string kTax = "Tax";
const std::string kShipping = "Shipping";

// An empty state list matches every state. The comparison is exact, so the state must already be
// in the upper-case form that state_code gives.
bool holds_state(const rt::Description& d, const std::string& state) {
    return d.states.empty() || std::find(d.states.begin(), d.states.end(), state) != d.states.end();
}

const rt::Statement* statement_named(const rt::StatementList& statements, const std::string& name) {
    for (const auto& s : statements)
        if (s.name == name) return &s;
    return nullptr;
}

// Reads the entry that compute_charges adds first; without it every percent of the subtotal would
// come out as zero.
double subtotal_of(const InvoiceStore& store) {
    const InvoiceCharge* s = store.named_charge(kSubtotal, kSubtotal);
    return s ? s->amount : 0.0;
}

// The amount of a charge on the named base; `depth` stops a chain of names
// that leads back to itself in a damaged script.
std::optional<double> named_base(const InvoiceStore& store, const std::string& group, const std::string& name,
                                 const std::string& state, const rt::StatementList& statements, int depth);

// Gives the unrounded amount, or nothing when the charge makes no sense or its base cannot be
// found. A fixed amount that also names a base is refused.
std::optional<double> charge_amount(const InvoiceStore& store, const std::string& group, const rt::Charge& c,
                                    const std::string& state, const rt::StatementList& statements, int depth) {
    if (c.kind == rt::ChargeKind::dollor) {
        if (c.item) return std::nullopt;
        return c.amount;
    }
    // With a subtotal of 200.00, a charge of 5 percent gives 5 * 200 / 100 = 10.00.
    if (!c.item) return c.amount * subtotal_of(store) / 100.0;
    auto base = named_base(store, group, *c.item, state, statements, depth);
    if (!base) return std::nullopt;
    return c.amount * *base / 100.0;
}

std::optional<double> named_base(const InvoiceStore& store, const std::string& group, const std::string& name,
                                 const std::string& state, const rt::StatementList& statements, int depth) {
    // A charge already in the store wins over the script. If "State" came to 10.00 earlier in the
    // group, 2 percent of "State" is 0.20.
    if (const InvoiceCharge* e = store.named_charge(group, name)) return e->amount;
    // Only Shipping applies a single statement, so a base naming another
    // statement is that statement's first charge for the state.
    if (group != kShipping || depth > static_cast<int>(statements.size())) return std::nullopt;
    const rt::Statement* s = statement_named(statements, name);
    if (!s) return std::nullopt;
    const auto* charges = state_charges(state, s->descriptions);
    if (!charges || charges->empty()) return std::nullopt;
    // The base may itself be a percent of a third name, so it is computed the same way, one level
    // deeper. Nothing is added to the store for it: the base of a method that was not chosen must
    // not reach the total.
    return charge_amount(store, group, charges->front(), state, statements, depth + 1);
}

std::string charge_text(const std::string& label, const rt::Charge& c) {
    if (c.kind == rt::ChargeKind::dollor) return label + rt::format_text(" $%4.2f", c.amount);
    if (!c.item) return label + " " + rt::format_text("%4.2", c.amount) + "% of subtotal";
    return label + rt::format_text(" %4.2", c.amount) + "% of " + *c.item;
}

// "\t%-48s %15s" of the text and the amount's money text; a longer amount
// keeps the column's right edge.
std::string amount_line(std::string_view text, double amount) {
    return '\t' + aligned_columns(text, 48, 1, money_text(amount), 15);  // a char: GCC 12 warns falsely (-Wrestrict)
}

void tax_charges(InvoiceStore& store, const rt::StatementList& script, const std::string& state) {
    for (const auto& s : script)
        for (const auto& d : s.descriptions) {
            // Unlike state_charges, which stops at the first match, this takes every description
            // that holds the state, so a state listed in two descriptions of a statement is
            // charged for both.
            if (!holds_state(d, state)) continue;
            // A charge that cannot be computed ends only its own description. The charges before
            // it stay in the store, and the next description is still tried.
            for (const auto& c : d.charges)
                if (!apply_charge(store, kTax, s.name, c, state, script)) break;
        }
}

// Stricter than the tax pass: once the script has statements, a missing method, an unknown one, a
// state it does not cover or a charge that cannot be computed makes the whole step fail. Charges
// added before the failure stay in the store until the next clear_charges.
bool shipping_charges(InvoiceStore& store, const rt::StatementList& script, const std::string& state,
                      const std::optional<std::string>& method) {
    // A script without statements means that there is nothing to charge, so no method needs to be
    // highlighted.
    if (script.empty()) return true;
    if (!method) return false;
    const rt::Statement* s = statement_named(script, *method);
    if (!s) return false;
    const auto* charges = state_charges(state, s->descriptions);
    if (!charges) return false;
    for (const auto& c : *charges)
        if (!apply_charge(store, kShipping, *method, c, state, script)) return false;
    return true;
}

}  // namespace

std::optional<std::string> state_code(std::string_view state_field) {
    auto t = rt::first_token_text(state_field);
    if (!t) return std::nullopt;
    return rt::to_upper(*t);
}

const std::vector<rt::Charge>* state_charges(const std::string& state,
                                             const std::vector<rt::Description>& descriptions) {
    for (const auto& d : descriptions)
        if (holds_state(d, state)) return &d.charges;
    return nullptr;
}

// The amount is computed before the new charge is added, so a charge can build on earlier ones but
// not on itself. On failure the store is unchanged.
bool apply_charge(InvoiceStore& store, const std::string& group, const std::string& label, const rt::Charge& charge,
                  const std::string& state, const rt::StatementList& statements) {
    auto amount = charge_amount(store, group, charge, state, statements, 0);
    if (!amount) return false;
    store.add_charge({group, label, charge_text(label, charge), *amount});
    return true;
}

bool compute_charges(InvoiceStore& store, const InvoiceSources& sources) {
    // The charges outlive end_composition, so those of the previous invoice are still here and
    // would be counted into this total.
    store.clear_charges();
    store.add_charge({kSubtotal, kSubtotal, kSubtotal, sources.order_subtotal()});
    std::optional<std::string> state;
    if (auto field = sources.customer_field("s_cust_state")) state = state_code(*field);
    // Without a state neither script is applied, and the step still succeeds: the text then holds
    // just the subtotal and the total.
    if (state) {
        if (auto tax = sources.compiled_script(kTax)) tax_charges(store, *tax, *state);
        if (auto shipping = sources.compiled_script(kShipping))
            if (!shipping_charges(store, *shipping, *state, sources.shipping_method())) return false;
    }
    // This appends and does not replace, while section_entry gives the first text. A second run
    // within one composition would leave the older text in use.
    store.append_section("charge", compose_charge_text(store));
    return true;
}

std::string compose_charge_text(const InvoiceStore& store) {
    std::string out = amount_line(kSubtotal, subtotal_of(store)) + "\n";
    std::vector<double> amounts;
    // Shipping lines are held back so that they follow the Tax lines whatever the store's order.
    std::vector<std::string> shipping;
    for (const auto& c : store.charges()) {
        amounts.push_back(c.amount);
        if (c.name == kTax) out += amount_line(c.text, c.amount) + "\n";
        if (c.name == kShipping) shipping.push_back(amount_line("Shipping : " + c.text, c.amount));
    }
    // The newlines go between the shipping lines, and the one after the loop ends the last of
    // them. Without shipping charges that newline makes a blank line before the rule.
    for (std::size_t i = 0; i < shipping.size(); ++i) out += (i ? "\n" : "") + shipping[i];
    out += "\n";
    out += "\t" + std::string(65, '=') + "\n";
    // The sum takes in the subtotal entry and the unrounded charges, so it can differ by a cent
    // from the sum of the printed lines.
    out += amount_line("Total", cp::sum_reals(amounts));
    return out;
}

}  // namespace ord
