// Date helpers the pages share: the first and last day of a year, moving a
// date into another year, the last day of a month and the year-month-day text.
// Dates are day numbers (core/date.h); the empty date is kEmptyDay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// Today's date on the local clock.
std::int32_t todayDay();

// 1 January / 31 December of a year given as a number, or of the year of a
// date or timestamp; nil (or anything else) means the current year.
std::int32_t FIRSTDAYYEAR(const Value& yearOrDate = Value());
std::int32_t LASTDAYYEAR(const Value& yearOrDate = Value());

// The date itself when it is in `year`, else the same day and month in `year`;
// the empty date when that day does not exist there (29 February). A nil date
// means today.
std::int32_t FORCEYEAR(const Value& date, int year);

// The last day of the date's month: the day of the month as a number, or with
// `wantDate` the date itself. The empty date gives 0 or the empty date.
Value LASTDAY(std::int32_t day, bool wantDate = false);

// "yyyy" sep "mm" sep "dd"; the empty date gives " " sep " " sep " ".
std::string DTOSSEP(std::int32_t day, std::string_view separator = "-");

}  // namespace tallyra
