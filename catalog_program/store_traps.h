// Inside the catalog and order store: the selectors and the error rule of
// every database call (an error goes to the error report dialog and makes
// the call fail).
#pragma once

#include <optional>
#include <tuple>
#include <utility>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/terms.h"
#include "toolkit/dialogs/error_dialog.h"

namespace cp::detail {

constexpr rt::db::Selector kMaster = rt::db::Selector::master;
constexpr rt::db::Selector kQuantity = rt::db::Selector::quantity;
constexpr int kNodeOrder = 4;
constexpr int kItemKeyLength = 5;

// The number of the error the store reported last.
inline std::optional<int>& last_store_error() {
    static std::optional<int> code;
    return code;
}

// Runs f under an error trap: an error is reported and gives false. `shown`
// gives the number the dialog shows for an error's number.
template <class F>
bool reported(F&& f, int (*shown)(int) = nullptr) {
    if (auto code = rt::trap(std::forward<F>(f))) {
        const int number = shown ? shown(*code) : *code;
        last_store_error() = number;
        tk::report_error(number);
        return false;
    }
    return true;
}

// Runs f in one transaction of the file, committed when f gives true; an
// error is reported. On failure the file is as it was before.
template <class F>
bool in_transaction(rt::db::Selector sel, F&& f, int (*shown)(int) = nullptr) {
    bool ok = false;
    reported(
        [&] {
            rt::db::Transaction t(sel);
            if (f()) {
                t.commit();
                ok = true;
            }
        },
        shown);
    return ok;
}

// The fields of a record of exactly three fields of these kinds and names.
template <class A, class B, class C>
std::optional<std::tuple<const A&, const B&, const C&>> three_fields(const rt::TaggedRecord& record, const char* a,
                                                                     const char* b, const char* c) {
    const auto& f = record.fields;
    if (f.size() != 3) return std::nullopt;
    const auto* fa = std::get_if<A>(&f[0]);
    const auto* fb = std::get_if<B>(&f[1]);
    const auto* fc = std::get_if<C>(&f[2]);
    if (!fa || !fb || !fc || fa->name != a || fb->name != b || fc->name != c) return std::nullopt;
    return std::tuple<const A&, const B&, const C&>(*fa, *fb, *fc);
}

}  // namespace cp::detail
