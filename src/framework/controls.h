// Bound controls: edits, check boxes, combos and spinners that show a field
// of a data set's current row and write what the user types back into it
// (FieldPut: the data set keeps the change in its edit buffer until Update).
// A control names its field (`cDataField`); a form binds all its controls to
// one data set at once (assignDataSet). Text crosses into Qt here.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/colors.h"
#include "framework/dataset.h"

namespace tallyra {

class DataControl : public DataSetObserver {
public:
    ~DataControl() override;

    std::string cDataField;
    DataSet* oDataSet() const noexcept { return ds_; }
    // Binds the control (null unbinds) and shows the field's value.
    void SetDataSet(DataSet* ds);

    virtual QWidget* widget() = 0;
    // Field to control, and back. StoreToField answers false when the
    // control holds input that is not a value (it then writes nothing).
    virtual void LoadFromField() = 0;
    virtual bool StoreToField() = 0;
    virtual bool IsValidInput() const { return true; }
    virtual std::string InvalidMessage() const { return {}; }

protected:
    // The field's value in the current row (a typed empty value without one).
    Value fieldValue() const;
    const FieldDef* field() const;
    // Writes the value; the control is not reloaded by its own change.
    bool putValue(Value v);
    bool loading_ = false;  // set while the control shows a value: its change signals store nothing

private:
    void reload();
    void dataSetReset(DataSet&) override { reload(); }
    void dataSetMoved(DataSet&) override { reload(); }
    void dataSetStateChanged(DataSet&) override { reload(); }
    void dataSetRowChanged(DataSet& ds, long i) override;
    void dataSetDestroyed(DataSet&) override { ds_ = nullptr; }

    DataSet* ds_ = nullptr;
    bool storing_ = false;
};

// The data controls inside a widget, in creation order (containers included).
std::vector<DataControl*> dataControls(QWidget* root);
// Gives `ds` to every control that names a field and has no data set.
void assignDataSet(QWidget* root, DataSet* ds);
// Disables the first control bound to a field; false when there is none.
bool disableFirstDataControl(QWidget* root);

// Text edit: maximum length, upper case, an optional text picture ("@!",
// and templates of 9 digit, A letter, N letter or digit, X any, ! upper-cased),
// and the program's focus colour.
class TEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr, std::string dataField = {});

    void SetMaxLen(int n) { setMaxLength(n > 0 ? n : 32767); }
    void SetUpper(bool upper);
    virtual void SetPicture(std::string_view picture);
    std::string GetText() const;
    void SetText(std::string_view ansiText);

    long nClrPaneFocus = kClrPaneFocus;

    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Called after each change the user makes.
    virtual void userEdited();

private:
    void updateValidator();
    bool upper_ = false;
    std::string mask_;
    QPalette paletteBeforeFocus_;
    bool focusColoured_ = false;
};

// Numeric edit driven by an xBase picture ("@E 999,999,999.99"): right
// aligned; shows the amount as Transform does while the focus is elsewhere
// and as plain digits ("1234,56") while it is typed; refuses characters and
// digits the picture has no room for. With "@E" the keypad's decimal key
// types the comma.
class TNumEdit : public TEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr, std::string dataField = {},
                      std::string_view picture = "@E 999,999,999.99");

    void SetPicture(std::string_view picture) override;
    const std::string& GetPicture() const noexcept { return picture_; }
    // The typed amount; nullopt while the text is not one.
    std::optional<double> GetValue() const;
    void SetValue(double n);

    void LoadFromField() override;
    bool StoreToField() override;
    bool IsValidInput() const override { return GetValue().has_value(); }
    std::string InvalidMessage() const override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void userEdited() override;

private:
    void showValue(double n);
    std::string picture_;
    double value_ = 0;
    unsigned typed_ = 0;  // keys typed, to tell whether one came after the focus
};

// Date edit typed as dd-mm-yyyy; blank is the empty date. Also takes
// ddmmyy, ddmmyyyy and two-digit years (1960 pivot); shown as dd-mm-yyyy
// once the focus leaves.
class TDateEdit : public TEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr, std::string dataField = {});

    // The typed date; nullopt while the text is not a date. Blank is kEmptyDay.
    std::optional<std::int32_t> GetDate() const;
    void SetDate(std::int32_t day);
    bool IsEmpty() const;

    void LoadFromField() override;
    bool StoreToField() override;
    bool IsValidInput() const override { return GetDate().has_value(); }
    std::string InvalidMessage() const override;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void userEdited() override;
};

class TCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr, std::string dataField = {}, std::string_view ansiCaption = {});
    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;
};

// Combo: the field holds the chosen item's text, or, when values are given,
// the value at the chosen position.
class TComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr, std::string dataField = {});
    void SetItems(const std::vector<std::string>& ansiItems);
    void SetValues(std::vector<Value> values) { values_ = std::move(values); }
    std::string GetText() const;
    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;

private:
    std::vector<Value> values_;
};

// A group of radio buttons, one per item: the field holds the chosen item's
// number, counted from 1 (0: none chosen).
class TRadioGroup : public QWidget, public DataControl {
    Q_OBJECT
public:
    TRadioGroup(QWidget* parent, std::string dataField, const std::vector<std::string>& ansiItems);
    int GetOption() const;
    void SetOption(int option);
    QRadioButton* button(int option) const;
    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;

private:
    std::vector<QRadioButton*> buttons_;
};

class TSpinner : public QSpinBox, public DataControl {
    Q_OBJECT
public:
    explicit TSpinner(QWidget* parent = nullptr, std::string dataField = {}, int minimum = 0, int maximum = 9999);
    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;
};

// Multi-line text (a memo field). Lines are stored joined by CR LF, as the
// program's memo texts are kept; CR LF, LF or CR read as line breaks. Tab
// moves on to the next control (keyboard first), it is not typed.
class TMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr, std::string dataField = {});
    std::string GetText() const;  // lines joined by CR LF
    void SetText(std::string_view ansiText);
    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;
};

}  // namespace tallyra
