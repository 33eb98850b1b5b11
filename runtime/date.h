// The system date.
#pragma once

namespace rt {

struct Date {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const Date&) const = default;
};

// Today in local time.
Date today();

}  // namespace rt
