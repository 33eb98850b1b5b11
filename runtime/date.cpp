/*
 * Turns the clock's local broken-down time, whose years count from 1900 and months from 0, into a
 * plain date.
 */
#include "runtime/date.h"

#include <ctime>

namespace rt {

Date today() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace rt
