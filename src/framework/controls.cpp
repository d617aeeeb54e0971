/*
 * Implements the bound controls: each keeps a DataControl that observes one data set, shows its
 * named field through LoadFromField and writes user changes back through StoreToField. Data set
 * notices all funnel into reload, which sets loading_ so that the widget's own change signals
 * store nothing while a value is being shown. putValue sets storing_ so that notices raised by the
 * control's own write do not reload it. Validators on the line edits filter typed text by picture
 * or date shape, and the numeric edit shows plain digits under focus and the picture's layout
 * otherwise.
 */
#include "framework/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <cctype>
#include <cmath>

#include "core/date.h"
#include "core/picture.h"
#include "core/text.h"
#include "framework/qtext.h"
#include "framework/textmatch.h"
#include "framework/valueformat.h"

namespace tallyra {

// DataControl ---------------------------------------------------------------

DataControl::~DataControl() {
    // Skipped when dataSetDestroyed has already cleared ds_.
    if (ds_) ds_->removeObserver(this);
}

void DataControl::SetDataSet(DataSet* ds) {
    // Rebinding the same data set does nothing, which also keeps the observer from being
    // registered twice.
    if (ds_ == ds) return;
    if (ds_) ds_->removeObserver(this);
    ds_ = ds;
    if (ds_) ds_->addObserver(this);
    // Reloads even when unbinding, so the control then shows the empty value that fieldValue
    // answers without a data set.
    reload();
}

const FieldDef* DataControl::field() const {
    return ds_ ? ds_->FieldInfo(ds_->FieldPos(cDataField)) : nullptr;
}

Value DataControl::fieldValue() const {
    if (!ds_) return {};
    int pos = ds_->FieldPos(cDataField);
    // Position 0: the data set has no such field, and the control shows an empty Value.
    if (pos == 0) return {};
    // A closed data set still gives a blank of the field's type.
    if (!ds_->IsOpen()) return ds_->blankValue(pos);
    return ds_->FieldGet(pos);
}

bool DataControl::putValue(Value v) {
    if (!ds_ || !ds_->IsOpen()) return false;
    // storing_ stays set for the whole FieldPut, so any notice it raises reaches reload and is
    // ignored, leaving the text being typed untouched.
    storing_ = true;
    bool ok = ds_->FieldPut(cDataField, std::move(v));
    storing_ = false;
    return ok;
}

void DataControl::reload() {
    if (storing_) return;
    // Change signals fired while the value is shown see loading_ and store nothing.
    loading_ = true;
    LoadFromField();
    loading_ = false;
}

void DataControl::dataSetRowChanged(DataSet& ds, long i) {
    // A non-negative pending index takes precedence; otherwise the 1-based RecNo is turned into a
    // 0-based row, so RecNo 3 matches i == 2.
    long current = ds.pendingIndex() >= 0 ? ds.pendingIndex() : ds.RecNo() - 1;
    if (i == current) reload();
}

std::vector<DataControl*> dataControls(QWidget* root) {
    std::vector<DataControl*> out;
    if (!root) return out;
    // findChildren walks depth first in the order the children were created.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<DataControl*>(w)) out.push_back(c);
    return out;
}

void assignDataSet(QWidget* root, DataSet* ds) {
    for (DataControl* c : dataControls(root))
        if (!c->cDataField.empty() && !c->oDataSet()) c->SetDataSet(ds);
}

bool disableFirstDataControl(QWidget* root) {
    // Stops at the first bound control in creation order.
    for (DataControl* c : dataControls(root)) {
        if (!c->cDataField.empty() && c->oDataSet()) {
            c->widget()->setEnabled(false);
            return true;
        }
    }
    return false;
}

// TEdit -------------------------------------------------------------------------

namespace {
// Upper case and the template positions of a text picture; the typed text may
// be changed in place (that is how upper case happens while typing).
class TextPictureValidator : public QValidator {
public:
    TextPictureValidator(QObject* parent, bool upper, std::string mask)
        : QValidator(parent), upper_(upper), mask_(std::move(mask)) {}

    // Upper-cases the whole text first when upper_ is on, then checks each character against the
    // template position at the same index; characters past the mask's end are not checked. Never
    // answers Intermediate, so a partly typed text is Acceptable too. Example: mask "99-AA" takes
    // "12-ab", since '-' falls to the default case.
    State validate(QString& input, int&) const override {
        std::string s = fromQString(input);
        if (upper_) s = upper1252(s);
        for (std::size_t i = 0; i < s.size() && i < mask_.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // Bytes 0xC0 and above count as letters, covering most accented letters of the
            // single-byte code page.
            bool letter = std::isalpha(c) || c >= 0xC0;
            switch (mask_[i]) {
            case '9':
                if (!std::isdigit(c)) return Invalid;
                break;
            case '#':
                // '#' takes a digit, a blank or a sign.
                if (!std::isdigit(c) && c != ' ' && c != '-' && c != '+') return Invalid;
                break;
            case 'A':
                if (!letter) return Invalid;
                break;
            case 'N':
                if (!letter && !std::isdigit(c)) return Invalid;
                break;
            // '!' upper-cases just that position, in place.
            case '!': s[i] = static_cast<char>(upper1252(c)); break;
            default: break;
            }
        }
        // The input is rewritten so that upper-casing shows while the user types.
        input = toQString(s);
        return Acceptable;
    }

private:
    bool upper_;
    std::string mask_;
};
}  // namespace

TEdit::TEdit(QWidget* parent, std::string dataField) : QLineEdit(parent) {
    cDataField = std::move(dataField);
    // textEdited fires only for changes the user makes, not for setText, so loading a value never
    // reaches userEdited.
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

void TEdit::SetUpper(bool upper) {
    upper_ = upper;
    updateValidator();
}

void TEdit::SetPicture(std::string_view picture) {
    std::string p(picture);
    mask_.clear();
    // A picture starting with '@' has function letters up to the first blank and a template after
    // it: "@! 999" turns upper case on and keeps "999" as the mask; "@!" alone leaves no template.
    if (p.rfind('@', 0) == 0) {
        auto space = p.find(' ');
        std::string functions = p.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        if (functions.find('!') != std::string::npos) upper_ = true;
        p = space == std::string::npos ? std::string() : p.substr(space + 1);
    }
    mask_ = p;
    // The length is capped to the template; with no template the previous maximum stays.
    if (!mask_.empty()) setMaxLength(static_cast<int>(mask_.size()));
    updateValidator();
}

void TEdit::updateValidator() {
    // The old validator is deleted before a new one is set; with neither upper case nor a
    // template, no validator is installed.
    delete validator();
    setValidator(upper_ || !mask_.empty() ? new TextPictureValidator(this, upper_, mask_) : nullptr);
}

std::string TEdit::GetText() const { return fromQString(text()); }

void TEdit::SetText(std::string_view ansiText) { setText(toQString(ansiText)); }

void TEdit::focusInEvent(QFocusEvent* e) {
    // The guard keeps a second focus-in without a focus-out from saving the focus colour as the
    // palette to restore.
    if (!focusColoured_) {
        paletteBeforeFocus_ = palette();
        QPalette p = paletteBeforeFocus_;
        p.setColor(QPalette::Base, fromColorRef(nClrPaneFocus));
        setPalette(p);
        focusColoured_ = true;
    }
    QLineEdit::focusInEvent(e);
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    if (focusColoured_) {
        // Restores the palette saved at focus-in, so a palette the caller set before the focus
        // came survives.
        setPalette(paletteBeforeFocus_);
        focusColoured_ = false;
    }
    QLineEdit::focusOutEvent(e);
}

void TEdit::userEdited() {
    // Each keystroke goes straight into the field; an unbound edit only keeps its text.
    if (!loading_ && oDataSet()) StoreToField();
}

void TEdit::LoadFromField() {
    Value v = fieldValue();
    std::string s;
    if (v.isText()) {
        s = v.asText();
        // Fixed-width fields come padded; the edit shows what was typed.
        while (!s.empty() && s.back() == ' ') s.pop_back();
    } else if (v.isNumber()) {
        // Integers show as plain digits; to_string of a double gives six decimals, so 2.5 shows as
        // "2.500000".
        s = v.isInteger() ? std::to_string(v.asInteger()) : std::to_string(v.asNumber());
    }
    SetText(s);
}

bool TEdit::StoreToField() { return putValue(Value::text(GetText())); }

// TNumEdit -----------------------------------------------------------------------

namespace {
// Typed amounts: digits, sign and separators, with no more digits than the
// picture has room for on either side of the decimal separator.
class NumberValidator : public QValidator {
public:
    NumberValidator(QObject* parent, std::string picture) : QValidator(parent), picture_(std::move(picture)) {
        Picture p = parsePicture(picture_);
        european_ = p.european;
        integers_ = pictureIntegerDigits(picture_);
        // Decimals are limited to the mask's decimal places when there is a mask, and to 15
        // without one.
        decimals_ = p.hasMask() ? p.maskDecimals() : 15;
    }
    State validate(QString& input, int&) const override {
        std::string t = fromQString(input);
        // Under "@E" the comma is the decimal separator and the point passes below as a group
        // separator; otherwise the reverse.
        char decimal = european_ ? ',' : '.';
        int before = 0, after = 0;
        bool inDecimals = false;
        for (char c : t) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                (inDecimals ? after : before)++;
            } else if (c == decimal) {
                // A second decimal separator is refused.
                if (inDecimals) return Invalid;
                inDecimals = true;
            } else if (c != '-' && c != '+' && c != ' ' && c != '.' && c != ',' && c != '(' && c != ')') {
                return Invalid;
            }
        }
        // A picture with two decimals refuses a third digit after the separator (after 3 > 2); a
        // picture without decimals refuses the separator itself.
        if (before > integers_ || after > decimals_ || (inDecimals && decimals_ == 0)) return Invalid;
        // Text within the counts that does not parse yet is Intermediate, so typing can go on.
        return parsePictureNumber(t, picture_) ? Acceptable : Intermediate;
    }

private:
    std::string picture_;
    bool european_ = false;
    int integers_ = 0;
    int decimals_ = 0;
};
}  // namespace

TNumEdit::TNumEdit(QWidget* parent, std::string dataField, std::string_view picture) : TEdit(parent, std::move(dataField)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetPicture(picture);
}

void TNumEdit::SetPicture(std::string_view picture) {
    picture_ = std::string(picture);
    // The length limit is lifted because the validator counts digits instead; this validator takes
    // the place of TEdit's text validator.
    setMaxLength(32767);
    setValidator(new NumberValidator(this, picture_));
    // Shows the kept value_ again under the new picture.
    showValue(value_);
}

std::optional<double> TNumEdit::GetValue() const {
    // Shown under the picture (focus elsewhere) the text may hold group
    // separators and blanks; both read back.
    return parsePictureNumber(GetText(), picture_);
}

void TNumEdit::showValue(double n) {
    value_ = n;
    // loading_ is saved and restored rather than cleared, so a call made during a load leaves the
    // load's flag set.
    bool was = loading_;
    loading_ = true;
    // Under focus the editable digits (blank for zero when the picture says so); otherwise the
    // picture's display form.
    if (hasFocus())
        setText(toQString(editText(n, picture_, parsePicture(picture_).blankZero)));
    else
        setText(toQString(tallyra::displayText(Value::number(n), picture_)));
    loading_ = was;
}

void TNumEdit::SetValue(double n) { showValue(n); }

void TNumEdit::LoadFromField() { showValue(fieldValue().asNumber()); }

bool TNumEdit::StoreToField() {
    auto n = GetValue();
    if (!n) return false;
    value_ = *n;
    // A field without decimals (a code, a count) holds a whole number: the
    // grids show it as one while the dialog is still open.
    const Picture p = parsePicture(picture_);
    // Example: with no decimals in the mask, 42 is stored as integer 42, while 42.5 stays a
    // double; the 1e15 bound keeps the cast to int64 in range.
    if (p.hasMask() && p.maskDecimals() == 0 && std::abs(*n) < 1e15 && *n == std::trunc(*n))
        return putValue(Value::integer(static_cast<std::int64_t>(*n)));
    return putValue(Value::number(*n));
}

std::string TNumEdit::InvalidMessage() const { return "Importe incorrecto: " + GetText(); }

void TNumEdit::userEdited() {
    // Text that does not parse leaves value_ and the field as they were until it does.
    if (auto n = GetValue()) {
        value_ = *n;
        if (!loading_ && oDataSet()) StoreToField();
    }
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    TEdit::focusInEvent(e);
    // Shows the amount as plain digits for typing; text that does not parse is left as typed.
    if (auto n = GetValue()) showValue(*n);
    // Selected once the focus has settled, unless a key was typed meanwhile:
    // a grid hands its editor the key that opened it, and selecting after
    // that key would let the next one replace it.
    const unsigned typed = typed_;
    // Runs after the pending events; a key counted in typed_ meanwhile cancels the selection.
    QTimer::singleShot(0, this, [this, typed] {
        if (typed_ == typed) selectAll();
    });
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    TEdit::focusOutEvent(e);
    // Returns to the picture's display form once the amount parses.
    if (auto n = GetValue()) showValue(*n);
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    // Counted for every key, including the ones handled below.
    ++typed_;
    // Under "@E" the keypad's decimal key types a comma, which is then passed on as a user edit.
    if ((e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma) &&
        parsePicture(picture_).european) {
        insert(QStringLiteral(","));
        userEdited();
        return;
    }
    TEdit::keyPressEvent(e);
}

// TDateEdit -----------------------------------------------------------------------

namespace {
class DateValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // At most ten characters, all digits or the separators '-', '/', '.' and blank.
        if (input.size() > 10) return Invalid;
        for (QChar c : input)
            if (!c.isDigit() && c != u'-' && c != u'/' && c != u'.' && c != u' ') return Invalid;
        // Text that is not a date yet stays as Intermediate so typing can go on.
        return parseTypedDate(fromQString(input)) ? Acceptable : Intermediate;
    }
};
}  // namespace

TDateEdit::TDateEdit(QWidget* parent, std::string dataField) : TEdit(parent, std::move(dataField)) {
    setValidator(new DateValidator(this));
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("dd-mm-aaaa"));
}

std::optional<std::int32_t> TDateEdit::GetDate() const { return parseTypedDate(GetText()); }

// Blank text reads as kEmptyDay; text that is not a date gives nullopt, which does not count as
// empty.
bool TDateEdit::IsEmpty() const { return GetDate() == kEmptyDay; }

// The empty day shows as a blank edit.
void TDateEdit::SetDate(std::int32_t day) { setText(day == kEmptyDay ? QString() : toQString(formatDate(day))); }

void TDateEdit::LoadFromField() {
    Value v = fieldValue();
    // Values that are neither dates nor timestamps show as the empty date.
    SetDate(v.isDate() || v.isTimestamp() ? v.asDay() : kEmptyDay);
}

bool TDateEdit::StoreToField() {
    auto d = GetDate();
    // Text that is not a date writes nothing and answers false.
    if (!d) return false;
    return putValue(Value::date(*d));
}

std::string TDateEdit::InvalidMessage() const { return "Fecha incorrecta: " + GetText(); }

void TDateEdit::userEdited() {
    // A half-typed date is kept on screen and written once it is a date.
    if (!loading_ && oDataSet() && GetDate()) StoreToField();
}

void TDateEdit::focusOutEvent(QFocusEvent* e) {
    // A valid typed date such as "1/2/24" is rewritten in the dd-mm-yyyy form under loading_, so
    // the reformat stores nothing; invalid text is left as typed.
    if (auto d = GetDate()) {
        loading_ = true;
        SetDate(*d);
        loading_ = false;
    }
    TEdit::focusOutEvent(e);
}

// TCheckBox ------------------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent, std::string dataField, std::string_view ansiCaption) : QCheckBox(parent) {
    cDataField = std::move(dataField);
    setText(toQString(ansiCaption));
    // toggled also fires for setChecked from LoadFromField; loading_ keeps that from storing.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!loading_ && oDataSet()) StoreToField();
    });
}

void TCheckBox::LoadFromField() {
    Value v = fieldValue();
    // Non-logical values check the box when their number is not zero.
    setChecked(v.isLogical() ? v.asLogical() : v.asNumber() != 0);
}

bool TCheckBox::StoreToField() {
    const FieldDef* f = field();
    // A numeric field gets 1 or 0; any other field gets a logical.
    if (f && f->type == 'N') return putValue(Value::integer(isChecked() ? 1 : 0));
    return putValue(Value::logical(isChecked()));
}

// TComboBox --------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent, std::string dataField) : QComboBox(parent) {
    cDataField = std::move(dataField);
    // activated fires only for a choice the user makes, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this] {
        if (!loading_ && oDataSet()) StoreToField();
    });
}

void TComboBox::SetItems(const std::vector<std::string>& ansiItems) {
    bool was = loading_;
    // Clearing and adding items can move the current index; loading_ keeps that from storing.
    loading_ = true;
    clear();
    for (auto& s : ansiItems) addItem(toQString(s));
    loading_ = was;
}

std::string TComboBox::GetText() const { return fromQString(currentText()); }

void TComboBox::LoadFromField() {
    Value v = fieldValue();
    int index = -1;
    // With values, the last matching position wins; with no match, index -1 clears the selection.
    if (!values_.empty()) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (values_[i] == v) index = static_cast<int>(i);
    } else {
        std::string s = v.isText() ? v.asText() : std::string();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        index = findText(toQString(s));
    }
    setCurrentIndex(index);
}

bool TComboBox::StoreToField() {
    int i = currentIndex();
    // An index outside the values writes nothing and answers false.
    if (!values_.empty()) return i >= 0 && i < static_cast<int>(values_.size()) && putValue(values_[i]);
    return putValue(Value::text(GetText()));
}

// TRadioGroup ------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent, std::string dataField, const std::vector<std::string>& ansiItems)
    : QWidget(parent) {
    cDataField = std::move(dataField);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    for (const std::string& item : ansiItems) {
        auto* b = new QRadioButton(toQString(item), this);
        buttons_.push_back(b);
        v->addWidget(b);
        // Only the button turning on stores, so switching options writes once and not also for the
        // button turning off.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !loading_ && oDataSet()) StoreToField();
        });
    }
}

int TRadioGroup::GetOption() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i) + 1;
    return 0;
}

void TRadioGroup::SetOption(int option) {
    if (option >= 1 && option <= static_cast<int>(buttons_.size())) {
        buttons_[option - 1]->setChecked(true);
        return;
    }
    // None chosen: the buttons are exclusive only while one is checked.
    for (QRadioButton* b : buttons_) {
        // Auto-exclusive buttons cannot be unchecked directly, so the flag is lifted around
        // setChecked(false).
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

QRadioButton* TRadioGroup::button(int option) const {
    return option >= 1 && option <= static_cast<int>(buttons_.size()) ? buttons_[option - 1] : nullptr;
}

// A value outside 1..count clears every button.
void TRadioGroup::LoadFromField() { SetOption(static_cast<int>(fieldValue().asInteger())); }

bool TRadioGroup::StoreToField() { return putValue(Value::integer(GetOption())); }

// TSpinner ----------------------------------------------------------------------------

TSpinner::TSpinner(QWidget* parent, std::string dataField, int minimum, int maximum) : QSpinBox(parent) {
    cDataField = std::move(dataField);
    // QSpinBox clamps values outside the range, so a field value above maximum shows as maximum.
    setRange(minimum, maximum);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // valueChanged fires for setValue too; loading_ keeps a load from storing.
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!loading_ && oDataSet()) StoreToField();
    });
}

void TSpinner::LoadFromField() { setValue(static_cast<int>(fieldValue().asInteger())); }

bool TSpinner::StoreToField() { return putValue(Value::integer(value())); }

// TMemo ---------------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent, std::string dataField) : QPlainTextEdit(parent) {
    cDataField = std::move(dataField);
    // Tab moves the focus instead of being typed.
    setTabChangesFocus(true);
    // textChanged also fires for setPlainText; SetText sets loading_ around it.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_ && oDataSet()) StoreToField();
    });
}

std::string TMemo::GetText() const {
    QString t = toPlainText();
    // Example: "a\nb" is stored as "a\r\nb".
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return fromQString(t);
}

void TMemo::SetText(std::string_view ansiText) {
    QString t = toQString(ansiText);
    // CR LF is replaced first, so that it does not turn into two breaks when lone CRs are replaced
    // next.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bool was = loading_;
    loading_ = true;
    setPlainText(t);
    loading_ = was;
}

void TMemo::LoadFromField() {
    Value v = fieldValue();
    SetText(v.isText() ? v.asText() : std::string());
}

bool TMemo::StoreToField() { return putValue(Value::text(GetText())); }

}  // namespace tallyra
