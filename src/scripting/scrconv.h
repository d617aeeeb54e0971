// What the program's objects hand to scripts and take from them: a record
// becomes a record object with named fields (NIL for "nothing found"), a
// data set a data-set object, a list of rows an array of arrays; arguments
// arrive as texts, numbers, dates and arrays and are read with the
// defaults of the C++ members they feed. A data set a script passes to be
// filled is filled in place, or made anew when it was passed by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "scripting/hostbinding.h"
#include "services/record.h"

namespace tallyra::scripting {

// Arguments ----------------------------------------------------------------------
// A text; a number is taken as its whole digits (an account typed as 4300001).
std::string textArg(const HostArgs& a, int i, std::string_view def = "");
// A whole number; a numeric text counts too.
std::int64_t intArg(const HostArgs& a, int i, std::int64_t def = 0);
double numArg(const HostArgs& a, int i, double def = 0);
bool logArg(const HostArgs& a, int i, bool def);
// A date as a day number; anything else (NIL) is the empty date.
std::int32_t dateArg(const HostArgs& a, int i);
std::vector<std::string> textsArg(const HostArgs& a, int i);
std::vector<std::int64_t> intsArg(const HostArgs& a, int i);

// Values --------------------------------------------------------------------------
Value dateValue(std::int32_t day);
Value textsValue(const std::vector<std::string>& texts);
Value rowsValue(const std::vector<std::vector<Value>>& rows);
// A record object, or NIL for an empty record.
Value recordValue(const Record& r);
// The fields of a record object or a hash; an empty record for anything else.
Record recordOf(const Value& v);
// A data-set object with the rows of the data set's view, in view order.
Value dataSetValue(const DataSet& ds);
// A memory data set with the fields and rows of a data-set object (named
// `name`); empty for anything else.
std::unique_ptr<DataSet> dataSetOf(const Value& v, std::string name = {});

// The data set a query filled goes back to argument i: a data-set object
// passed there is refilled; a variable passed by reference receives a new one.
void dataSetOut(const HostArgs& a, int i, const DataSet& ds);
// Argument i names where a query's rows go: a data-set object, or a variable
// passed by reference.
bool wantsDataSet(const HostArgs& a, int i);

}  // namespace tallyra::scripting
