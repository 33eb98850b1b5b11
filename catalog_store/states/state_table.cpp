/*
 * Translates between the names and the two-letter codes of places by searching one fixed table in
 * either direction. A name goes in and comes out as separate words, while the table holds it
 * joined with single blanks, so state_code matches the words against the joined text and
 * state_name cuts that text apart again. is_state_code is the lookup by code with the words
 * dropped. Comparison is exact, case included, and a miss gives an empty optional. The table is
 * constant, so calls share no changing state.
 */
#include "catalog_store/states/state_table.h"

#include <array>

namespace cs {
namespace {

struct Place {
    std::string_view name;  // words joined with one blank
    std::string_view code;
};

// Delaware is DA and Kansas KA: the codes are part of the stored scripts.
constexpr std::array<Place, 65> kPlaces{{
    {"ALABAMA", "AL"},        {"ALASKA", "AK"},         {"ARKANSAS", "AR"},
    {"ARIZONA", "AZ"},        {"CALIFORNIA", "CA"},     {"COLORADO", "CO"},
    {"NEW YORK", "NY"},       {"CONNECTICUT", "CT"},    {"DISTRICT OF COLUMBIA", "DC"},
    {"DELAWARE", "DA"},       {"FLORIDA", "FL"},        {"GEORGIA", "GA"},
    {"HAWAII", "HI"},         {"IOWA", "IA"},           {"IDAHO", "ID"},
    {"ILLINOIS", "IL"},       {"INDIANA", "IN"},        {"KANSAS", "KA"},
    {"KENTUCKY", "KY"},       {"LOUISIANA", "LA"},      {"MASSACHUSETTS", "MA"},
    {"MARYLAND", "MD"},       {"MAINE", "ME"},          {"MICHIGAN", "MI"},
    {"MINNESOTA", "MN"},      {"MISSOURI", "MO"},       {"MISSISSIPPI", "MS"},
    {"MONTANA", "MT"},        {"NORTH CAROLINA", "NC"}, {"NORTH DAKOTA", "ND"},
    {"NEBRASKA", "NE"},       {"NEW HAMPSHIRE", "NH"},  {"NEW JERSEY", "NJ"},
    {"NEW MEXICO", "NM"},     {"NEVADA", "NV"},         {"OHIO", "OH"},
    {"OKLAHOMA", "OK"},       {"OREGON", "OR"},         {"PENNSYLVANIA", "PA"},
    {"PUERTO RICO", "PR"},    {"RHODE ISLAND", "RI"},   {"SOUTH CAROLINA", "SC"},
    {"SOUTH DAKOTA", "SD"},   {"TENNESSEE", "TN"},      {"TEXAS", "TX"},
    {"UTAH", "UT"},           {"VIRGINIA", "VA"},       {"VIRGIN ISLANDS", "VI"},
    {"VERMONT", "VT"},        {"WASHINGTON", "WA"},     {"WISCONSIN", "WI"},
    {"WEST VIRGINIA", "WV"},  {"WYOMING", "WY"},        {"ALBERTA", "AB"},
    {"BRITISH COLUMBIA", "BC"}, {"LABRADOR", "LB"},     {"MANITOBA", "MB"},
    {"NEW BRUNSWICK", "NB"},  {"NOVA SCOTIA", "NS"},    {"NORTHWEST TERRITORIES", "NT"},
    {"ONTARIO", "ON"},        {"PRINCE EDWARD ISLAND", "PE"}, {"QUEBEC", "PQ"},
    {"SASKATCHEWAN", "SK"},   {"YUKON TERRITORY", "YT"},
}};

// True when the blank-joined name consists of exactly these words.
bool same_words(std::string_view name, const std::vector<std::string_view>& words) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            if (at >= name.size() || name[at] != ' ') return false;
            ++at;
        }
        // A word that itself holds a blank is refused, or the single word "NEW YORK" would match
        // as the two words do. After each match at is at most name.size(), so substr cannot throw.
        if (words[i].find(' ') != std::string_view::npos || name.substr(at, words[i].size()) != words[i])
            return false;
        at += words[i].size();
    }
    // The whole name has to be used up: WEST alone matches the start of WEST VIRGINIA but stops at
    // 4 of 13 characters. An empty list of words matches no place.
    return !words.empty() && at == name.size();
}

}  // namespace

std::optional<std::string> state_code(const std::vector<std::string_view>& words) {
    for (const auto& p : kPlaces)
        if (same_words(p.name, words)) return std::string(p.code);
    return std::nullopt;
}

std::optional<std::vector<std::string>> state_name(std::string_view code) {
    for (const auto& p : kPlaces) {
        if (p.code != code) continue;
        std::vector<std::string> words;
        std::size_t start = 0;
        while (true) {
            std::size_t blank = p.name.find(' ', start);
            // For the last word blank is npos and the length is huge, which substr cuts to the end
            // of the name. NEW YORK gives NEW from 0 to 3, then YORK from 4.
            words.emplace_back(p.name.substr(start, blank - start));
            if (blank == std::string_view::npos) return words;
            start = blank + 1;
        }
    }
    return std::nullopt;
}

bool is_state_code(std::string_view code) { return state_name(code).has_value(); }

}  // namespace cs
