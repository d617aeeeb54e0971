// The data set and record objects scripts see: rows of named fields in
// memory (a query's result, a bank movement, a table being imported). Field
// names are case-insensitive and read or written as members (oReg:IMPORTE,
// oReg:Importe := 10); FieldGet/FieldPut/FieldName/FieldPos/FCount work by
// position. A data set moves over its rows with GoTop, GoBottom, Skip, GoTo,
// Eof, Bof, RecNo and RecCount, and Append/Delete change them; GetRecord
// gives the current row as a record object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "scripting/hostbinding.h"

namespace tallyra::scripting {

class ScrRecord : public HostObject {
public:
    ScrRecord(std::vector<std::string> fields, std::vector<Value> values);
    bool send(xbase::Engine& engine, const xbase::Symbol& message, xbase::Args& args, Value& result) override;
    bool assign(xbase::Engine& engine, const xbase::Symbol& member, const Value& value) override;

    int fieldPos(const std::string& name) const;  // 1-based; 0 when none
    const std::vector<std::string>& fields() const { return fields_; }
    std::vector<Value>& values() { return values_; }
    // New fields and values (a row given back in the record a script passed).
    void replace(std::vector<std::string> fields, std::vector<Value> values);

private:
    std::vector<std::string> fields_;  // upper case
    std::vector<Value> values_;
};

class ScrDataSet : public HostObject {
public:
    using Rows = std::vector<std::vector<Value>>;
    ScrDataSet(std::vector<std::string> fields, Rows rows);
    bool send(xbase::Engine& engine, const xbase::Symbol& message, xbase::Args& args, Value& result) override;
    bool assign(xbase::Engine& engine, const xbase::Symbol& member, const Value& value) override;

    int fieldPos(const std::string& name) const;
    const std::vector<std::string>& fields() const { return fields_; }
    Rows& rows() { return rows_; }
    // New fields and rows (a query filling a data set the script passed);
    // the first row becomes current.
    void replace(std::vector<std::string> fields, Rows rows);
    // Current row, 1-based; RecCount() + 1 at the end.
    long recNo() const { return recNo_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void goTo(long n);
    void skip(long n);

private:
    std::vector<std::string> fields_;
    Rows rows_;
    long recNo_ = 1;
    bool eof_ = false;
    bool bof_ = false;
};

void registerDataSetClasses(HostRegistry& r);

}  // namespace tallyra::scripting
