// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/hostbinding.h"
#include "scripting/scrdataset.h"
#include "scripting/scriptdialogs.h"
#include "scripting/scriptreports.h"
#include "scripting/scrreport.h"
#include "scripting/scriptwindows.h"
#include "xbase/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QRadioButton>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "scripting/editcuenta.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/settings.h"
#include "shell/windowfuncs.h"

namespace tallyra::scripting {

namespace {

// Covers both the application shutting down and the main form being in the middle of closing.
// mainForm() is checked for null before it is used.
bool programClosing() { return QCoreApplication::closingDown() || (mainForm() && mainForm()->closing()); }

// Declared ahead because ScrWin keeps a QPointer to the form its control lies on.
class ScriptForm;

// A script's handle on a form or control. The widget may go (the run ended):
// the members then read as empty and writes do nothing.
class ScrWin : public HostObject {
public:
    // The class name goes both to HostObject and to cls_. newControl picks the widget from cls_
    // and puts it in its error text.
    ScrWin(const std::string& cls, xbase::Engine& e) : HostObject(cls), engine(&e), cls_(cls) {}
    const std::string& cls() const { return cls_; }
    xbase::Engine* engine;
    // The QPointer turns null when the widget is deleted, and that is how every member notices the
    // run has ended.
    QPointer<QWidget> w;
    QPointer<ScriptForm> form;  // the form a control lies on
    // The property setters store these blocks already dereferenced. fire ignores any value that is
    // not a block.
    Value onClick, onChange, bValid, onDblClick, onClose, onInit;
    // A value of 0 means the button only runs its OnClick block.
    int nModalResult = 0;  // buttons: closes the form with it
    // Grids: the rows shown, and the script's data set they come from.
    std::unique_ptr<DataSet> data;
    Value source;

private:
    std::string cls_;
};

// The forms of the running scripts, closed at the end of the run.
std::vector<QPointer<ScriptForm>>& openForms() {
    // A list for the whole program. closeRunForms empties it, and openScriptForms counts the
    // visible forms in it.
    static std::vector<QPointer<ScriptForm>> f;
    return f;
}

class ScriptForm : public TForm {
public:
    explicit ScriptForm(QWidget* parent) : TForm(parent) {
        // Closing only hides the form. closeRunForms deletes it later, so the QPointers in this
        // list and in the script objects stay valid until then.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // What a process's own form keeps is the process's to decide: its
        // blocks ask what they need before it closes.
        lWatchAll = false;
    }
    // The controls go before the script objects whose data sets their grids show.
    ~ScriptForm() override {
        // Only the direct children are deleted here, and their own children go with them. The
        // controls member is destroyed after this body runs.
        for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete c;
    }
    // The shared_ptrs keep every control's script object alive as long as the form, even after the
    // script drops its variable.
    std::vector<std::shared_ptr<ScrWin>> controls;  // in creation order
    std::exception_ptr pending;                     // a stop or an error inside an event block
    // ValidFilter compares this count, so it skips its own check once a whole-form check has run
    // in between.
    int checks = 0;                                 // whole-form checks made so far
};

// Runs an event block with the object; false when it failed. A failure while
// the form is modal ends the form and comes back out of ShowModal; on a
// modeless form an error shows in a box.
bool fire(ScrWin& o, const Value& block, Value* answer = nullptr) {
    // A member that is unset or not a block counts as success, so event handlers that were never
    // set do nothing.
    if (!block.deref().isBlock()) return true;
    try {
        // The block gets the script object as its only argument.
        Value r = o.engine->evalBlock(block.deref(), {o.value()});
        if (answer) *answer = r.deref();
        return true;
    } catch (const RuntimeError& e) {
        ScriptForm* f = o.form;
        if (f && f->isModal()) {
            // The exception waits in pending and the form ends with 0. showModal rethrows it after
            // ShowModal returns, so the script sees the error at its call to ShowModal.
            f->pending = std::current_exception();
            f->End(0);
        } else {
            // On a modeless form or a control with no form, the error text is shown in a box and
            // the run goes on.
            interaction().stop(xbase::errorText(e.info()), "Error en el proceso");
        }
    } catch (...) {
        ScriptForm* f = o.form;
        if (f && f->isModal()) {
            f->pending = std::current_exception();
            f->End(0);
        } else {
            // Any other exception on a modeless form hides every form of the run.
            for (auto& p : openForms())
                if (p) p->hide();
        }
    }
    return false;
}

// A valid block that answers .F. keeps the control.
bool valid(ScrWin& o) {
    // There is nothing to check when there is no block, the widget is gone or the control is
    // disabled.
    if (!o.bValid.deref().isBlock() || !o.w || !o.w->isEnabled()) return true;
    Value r;
    // A block that fails counts as a refusal.
    if (!fire(o, o.bValid, &r)) return false;
    // Only a logical .F. refuses. Any other answer, such as NIL or a number, lets the control
    // pass.
    return !r.isLogical() || r.asLogical();
}

// Checks the controls of a form in order: typed input that is not a date or
// amount, then the valid blocks; the first that fails gets the focus.
bool formValid(ScriptForm& f) {
    // The count goes up on every check, even one that fails.
    ++f.checks;
    if (!f.CheckControls()) return false;
    for (auto& c : f.controls)
        if (!valid(*c)) {
            if (c->w) c->w->setFocus();
            return false;
        }
    return true;
}

// Leaving an edit for another control of the same form runs its valid block,
// once the control has finished with its own leaving (the account field's
// lookup); a refusal takes the focus back.
class ValidFilter : public QObject {
public:
    ValidFilter(QObject* parent, std::weak_ptr<ScrWin> o) : QObject(parent), o_(std::move(o)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // pending_ stops a second deferred check from being queued while one is still waiting.
        if (e->type() == QEvent::FocusOut && !pending_) {
            auto* fe = static_cast<QFocusEvent*>(e);
            auto o = o_.lock();
            QWidget* next = QApplication::focusWidget();
            // Checks only happen when the focus moves to another widget of the same visible
            // window. Switching windows and opening a popup are both excluded.
            if (o && o->w && fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason &&
                next && next->window() == o->w->window() && o->w->window()->isVisible()) {
                pending_ = true;
                // A click on "Aceptar" checks the whole form itself: no second message.
                int checks = o->form ? o->form->checks : 0;
                // The timer takes this object as its context. If the filter, a child of the
                // widget, is deleted first, the timer is dropped.
                QTimer::singleShot(0, this, [this, checks] {
                    auto p = o_.lock();
                    // The check is skipped when the widget is gone, the window is hidden, or a
                    // whole-form check has run since the focus left. p->w is tested again after
                    // valid because the block may have ended the run.
                    if (p && p->w && p->w->window()->isVisible() && (!p->form || p->form->checks == checks) &&
                        !valid(*p) && p->w)
                        p->w->setFocus();
                    pending_ = false;
                });
            }
        }
        // Nothing is filtered out, so the control still gets its own focus-out handling.
        return QObject::eventFilter(watched, e);
    }

private:
    std::weak_ptr<ScrWin> o_;
    bool pending_ = false;
};

// Non-text values, NIL included, become the empty string.
std::string textArg(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }
std::vector<std::string> textsOf(const Value& v) {
    std::vector<std::string> out;
    if (v.deref().isArray())
        for (const Value& x : v.deref().items()) out.push_back(textArg(x));
    return out;
}
// Non-numbers give the default, so intArg(NIL, 10) is 10. Numbers are truncated to an int by
// asInteger.
int intArg(const Value& v, int def) { return v.deref().isNumber() ? static_cast<int>(v.deref().asInteger()) : def; }

void setRows(ScrWin& o, const Value& rows, const std::vector<std::string>& titles) {
    auto* b = qobject_cast<TBrowse*>(o.w);
    // Controls that are not grids ignore the rows.
    if (!b) return;
    const Value& a = rows.deref();
    if (a.isArray()) {
        // Rows that are not arrays become one-column rows, as in MsgArray.
        for (Value& r : a.items())
            if (!r.deref().isArray()) r = Value::array(std::vector<Value>{r.deref()});
    }
    ArrayColumns c = arrayColumns(a, titles);
    auto ds = std::make_unique<DataSet>("Script");
    ds->SetStructure(std::move(c.fields));
    // A value that is not an array shows an empty grid.
    ds->OpenArray(a.isArray() ? a : Value::array(std::vector<Value>{}));
    // The grid keeps ds.get(). Moving the unique_ptr into o.data keeps the same object, and any
    // previous DataSet is freed only after the grid already points at the new one.
    b->SetDataSet(ds.get());
    b->SetColumns(std::move(c.columns));
    ds->GoTop();
    o.data = std::move(ds);
    // The value is kept as it was passed. OnChange only moves a source that is a data set object.
    o.source = rows;
}

// The grid shows a copy of the data set's rows as they are now. Later changes to the data set
// appear only after another SetDataSet.
void setDataSet(ScrWin& o, const Value& v) {
    auto* b = qobject_cast<TBrowse*>(o.w);
    auto* s = hostPart<ScrDataSet>(v);
    if (!b || !s) return;
    std::vector<FieldDef> fields;
    // The fields are declared with type '?' and zero sizes.
    for (const std::string& f : s->fields()) fields.push_back({f, '?', 0, 0});
    std::vector<Value> rows;
    for (const auto& r : s->rows()) rows.push_back(Value::array(r));
    auto ds = std::make_unique<DataSet>("Script");
    ds->SetStructure(std::move(fields));
    ds->OpenArray(Value::array(std::move(rows)));
    b->SetDataSet(ds.get());
    b->ColumnsFromFields();
    // The grid starts on the data set's current row when that row lies in 1..RecCount. At the end
    // (RecCount()+1) or on an empty set, it starts at the top.
    if (s->recNo() >= 1 && s->recNo() <= static_cast<long>(s->rows().size())) ds->GoTo(s->recNo());
    else ds->GoTop();
    o.data = std::move(ds);
    // Dereferenced, so the grid's OnChange can reach the ScrDataSet and move it.
    o.source = v.deref();
}

// Builds the widget of a control on its form: New(oForm, [nTop], [nLeft],
// [nWidth], [nHeight], ...) with the class's own arguments after those.
Value newControl(ScrWin& o, HostArgs& a) {
    // Calling New a second time answers the same object and builds no second widget.
    if (o.w) return o.value();
    auto* parent = hostPart<ScrWin>(a[0]);
    // The first argument must be a TFORM object whose window still exists. Anything else raises
    // this argument error.
    ScriptForm* form = parent ? dynamic_cast<ScriptForm*>(parent->w.data()) : nullptr;
    if (!form) {
        ErrorInfo err;
        err.genCode = gencode::Arg;
        err.subSystem = "TALLYRA";
        err.severity = ErrorSeverity::Error;
        err.description = "El primer argumento de New debe ser un formulario";
        err.operation = o.cls() + ":NEW";
        throw RuntimeError(std::move(err));
    }
    const std::string& c = o.cls();
    // x and y are the class's first two arguments of its own, after oForm and the four geometry
    // numbers.
    const Value x = a.value(5);
    const Value y = a.value(6);
    QWidget* w = nullptr;
    // These defaults are used when nWidth or nHeight is not given, and each class can change them
    // below.
    int height = 24, width = 120;
    if (c == "TLABEL") {
        w = new QLabel(toQString(textArg(x)), form);
        height = 20;
    } else if (c == "TEDIT") {
        // A number in x gives a numeric edit whose picture comes from y or from the default. Any
        // other value gives a text edit.
        if (x.deref().isNumber()) {
            auto* e = new TNumEdit(form, {}, y.deref().isText() ? y.deref().asText() : std::string("@E 999,999,999.99"));
            e->SetValue(x.deref().asNumber());
            w = e;
        } else {
            auto* e = new TEdit(form);
            if (y.deref().isText()) e->SetPicture(y.deref().asText());
            e->SetText(textArg(x));
            w = e;
        }
    } else if (c == "TEDITCUENTA") {
        auto* e = new TEditCuenta(form);
        e->SetText(textArg(x));
        w = e;
    } else if (c == "TDATEEDIT") {
        auto* e = new TDateEdit(form);
        if (x.deref().isDate()) e->SetDate(x.deref().asDay());
        w = e;
        width = 100;
    } else if (c == "TCHECKBOX") {
        auto* e = new TCheckBox(form, {}, textArg(x));
        e->setChecked(y.deref().isLogical() && y.deref().asLogical());
        // A weak_ptr, so the connection does not keep the script object alive. shared_from_this
        // needs the object to be owned by a shared_ptr, which newWindow makes sure of.
        QObject::connect(e, &QCheckBox::clicked, e, [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))] {
            if (auto p = wp.lock()) fire(*p, p->onClick);
        });
        w = e;
    } else if (c == "TRADIOGROUP") {
        auto items = textsOf(x);
        auto* e = new TRadioGroup(form, {}, items);
        // The option defaults to 1 when there are items and to 0 when there are none.
        e->SetOption(intArg(y, items.empty() ? 0 : 1));
        // The buttons are numbered from 1, in the same order as the items.
        for (std::size_t i = 1; i <= items.size(); ++i)
            QObject::connect(e->button(static_cast<int>(i)), &QRadioButton::toggled, e,
                             [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))](bool on) {
                                 // Only the button that turns on fires, so one change runs
                                 // OnChange once and not also for the button turning off.
                                 if (auto p = wp.lock(); p && on) fire(*p, p->onChange);
                             });
        w = e;
        // Each item is 24 pixels high, with at least one: 3 items give 72.
        height = 24 * static_cast<int>(std::max<std::size_t>(items.size(), 1));
    } else if (c == "TCOMBOBOX") {
        auto* e = new TComboBox(form);
        e->SetItems(textsOf(x));
        // Script items count from 1 and Qt's from 0. The default 1 becomes index 0, and an empty
        // list gives -1, meaning no choice. The signal is connected only after this, so the first
        // choice does not fire OnChange.
        e->setCurrentIndex(intArg(y, e->count() ? 1 : 0) - 1);
        QObject::connect(e, &QComboBox::currentIndexChanged, e,
                         [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))](int) {
                             if (auto p = wp.lock()) fire(*p, p->onChange);
                         });
        w = e;
    } else if (c == "TMEMO") {
        auto* e = new TMemo(form);
        e->SetText(textArg(x));
        w = e;
        height = 80;
        width = 240;
    } else if (c == "TBUTTON") {
        auto* e = new QPushButton(toQString(textArg(x)), form);
        // Auto-default is off, so Enter in an edit does not press the button.
        e->setAutoDefault(false);
        if (x.deref().isBlock()) o.onClick = x.deref();
        // The block may come in x or in y, and y wins when both are blocks.
        if (y.deref().isBlock()) o.onClick = y.deref();
        // The button's modal result is the eighth argument.
        o.nModalResult = intArg(a.value(7), 0);
        QObject::connect(e, &QPushButton::clicked, e,
                         [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))] {
                             auto p = wp.lock();
                             // Nothing more happens when the block failed, the button has no form,
                             // or its result is 0.
                             if (!p || !fire(*p, p->onClick) || !p->form || p->nModalResult == 0) return;
                             ScriptForm& f = *p->form;
                             // "Aceptar" checks the form first; any other result closes it as it is.
                             if (p->nModalResult == kResultOk && !formValid(f)) return;
                             f.End(p->nModalResult);
                         });
        w = e;
        width = 90;
    } else if (c == "TBROWSE" || c == "TDBBROWSE") {
        // The data-set grid seeks as the user types (lAutoSeek), as the pages' grids do.
        TBrowse* b = c == "TDBBROWSE" ? new TDBBrowse(form) : new TBrowse(form);
        b->SetReadOnly(true);
        b->SetRecordSelector(true);
        std::weak_ptr<ScrWin> wp = std::static_pointer_cast<ScrWin>(o.shared_from_this());
        b->OnDblClick = [wp] {
            if (auto p = wp.lock()) fire(*p, p->onDblClick);
        };
        b->OnChange = [wp] {
            auto p = wp.lock();
            if (!p || !p->data) return;
            // Moving in the grid moves the script's data set to the same row before the script's
            // own OnChange runs.
            if (auto* s = dynamic_cast<ScrDataSet*>(p->source.deref().asObject())) s->goTo(p->data->RecNo());
            fire(*p, p->onChange);
        };
        w = b;
        width = 300;
        height = 160;
        // Set early because setRows and setDataSet find the grid through o.w.
        o.w = w;
        if (x.deref().isArray()) setRows(o, x, textsOf(y));
        else if (x.deref().isObject()) setDataSet(o, x);
    }
    o.w = w;
    o.form = form;
    // The script gives top before left, and Qt takes left before top. New(oForm, 30, 50) places
    // the control at left 50, top 30. Missing values default to 10.
    w->setGeometry(intArg(a.value(2), 10), intArg(a.value(1), 10), intArg(a.value(3), width), intArg(a.value(4), height));
    w->show();
    if (c == "TEDIT" || c == "TEDITCUENTA" || c == "TDATEEDIT" || c == "TMEMO" || c == "TCOMBOBOX")
        w->installEventFilter(new ValidFilter(w, std::static_pointer_cast<ScrWin>(o.shared_from_this())));
    // The form keeps the script object alive. The order of this list is the order formValid checks
    // in.
    form->controls.push_back(std::static_pointer_cast<ScrWin>(o.shared_from_this()));
    return o.value();
}

// The value a control holds, by its class.
Value valueOf(ScrWin& o) {
    QWidget* w = o.w;
    if (!w) return {};
    // The number and date edits are built on TEdit, so they are tested before it, or they would
    // read as text. An empty number reads as 0.
    if (auto* e = qobject_cast<TNumEdit*>(w)) return Value::number(e->GetValue().value_or(0), 0, 2);
    // An empty date reads as kEmptyDay.
    if (auto* e = qobject_cast<TDateEdit*>(w)) return Value::date(e->GetDate().value_or(kEmptyDay));
    if (auto* e = qobject_cast<TEdit*>(w)) return Value::text(e->GetText());
    if (auto* e = qobject_cast<TCheckBox*>(w)) return Value::logical(e->isChecked());
    if (auto* e = qobject_cast<TRadioGroup*>(w)) return Value::integer(e->GetOption());
    if (auto* e = qobject_cast<TComboBox*>(w)) return Value::integer(e->currentIndex() + 1);
    if (auto* e = qobject_cast<TMemo*>(w)) return Value::text(e->GetText());
    if (auto* e = qobject_cast<QLabel*>(w)) return Value::text(fromQString(e->text()));
    if (auto* e = qobject_cast<QPushButton*>(w)) return Value::text(fromQString(e->text()));
    // Grids come last and answer their current row number.
    if (o.data) return Value::integer(o.data->RecNo());
    return {};
}

void setValue(ScrWin& o, const Value& vr) {
    const Value& v = vr.deref();
    QWidget* w = o.w;
    if (!w) return;
    // The same order as in valueOf. Values of the wrong type clear the control, and a grid with no
    // number goes to row 1.
    if (auto* e = qobject_cast<TNumEdit*>(w)) e->SetValue(v.isNumber() ? v.asNumber() : 0);
    else if (auto* e = qobject_cast<TDateEdit*>(w)) e->SetDate(v.isDate() ? v.asDay() : kEmptyDay);
    else if (auto* e = qobject_cast<TEdit*>(w)) e->SetText(textArg(v));
    else if (auto* e = qobject_cast<TCheckBox*>(w)) e->setChecked(v.isLogical() && v.asLogical());
    else if (auto* e = qobject_cast<TRadioGroup*>(w)) e->SetOption(intArg(v, 0));
    else if (auto* e = qobject_cast<TComboBox*>(w)) e->setCurrentIndex(intArg(v, 0) - 1);
    else if (auto* e = qobject_cast<TMemo*>(w)) e->SetText(textArg(v));
    else if (auto* e = qobject_cast<QLabel*>(w)) e->setText(toQString(textArg(v)));
    else if (auto* e = qobject_cast<QPushButton*>(w)) e->setText(toQString(textArg(v)));
    else if (o.data) o.data->GoTo(intArg(v, 1));
}

// Show and ShowModal centre the form over its parent form by lCentered
// unless their argument says otherwise.
bool centre(ScrWin& o, HostArgs& a) {
    auto* f = qobject_cast<TForm*>(o.w);
    // A given argument decides. Otherwise the form's lCentered decides, and a non-form is never
    // centred.
    return a.given(0) ? a.logical(0) : f && f->lCentered;
}

int showModal(ScrWin& o, bool centred) {
    auto* f = dynamic_cast<ScriptForm*>(o.w.data());
    // While the program is closing, nothing is shown and the answer is 0.
    if (!f || programClosing()) return 0;
    // Cleared first, so an exception left over from an earlier modeless use is not rethrown here.
    f->pending = nullptr;
    int r = f->ShowModal(centred);
    if (f->pending) {
        std::exception_ptr p = f->pending;
        f->pending = nullptr;
        // The exception an event block raised inside the modal loop comes out here, once the form
        // has closed.
        std::rethrow_exception(p);
    }
    return r;
}

void defineClasses() {
    // The registry gets the classes only once, even when installScriptWindows runs again.
    static bool done = false;
    if (done) return;
    done = true;
    HostRegistry& r = hostRegistry();
    auto base = r.defineFor<ScrWin>("TCONTROL");
    // base is captured by reference. The lambda is used only inside this function, while base
    // still exists.
    auto geometry = [&base](const char* name, int which) {
        base.property(name,
                      [which](ScrWin& o) -> Value {
                          if (!o.w) return Value::integer(0);
                          // A window uses pos(), which includes the frame, so nTop and nLeft are
                          // where the form sits on the screen. Controls use their geometry within
                          // the form.
                          QRect g = o.w->isWindow() ? QRect(o.w->pos(), o.w->size()) : o.w->geometry();
                          // which indexes the values in order: 0 top, 1 left, 2 width, 3 height.
                          int v[] = {g.top(), g.left(), g.width(), g.height()};
                          return Value::integer(v[which]);
                      },
                      [which](ScrWin& o, const Value& v) {
                          if (!o.w) return;
                          QRect g = o.w->isWindow() ? QRect(o.w->pos(), o.w->size()) : o.w->geometry();
                          int n = intArg(v, 0);
                          // moveTop and moveLeft keep the size. setWidth and setHeight keep the
                          // top-left corner.
                          if (which == 0) g.moveTop(n);
                          else if (which == 1) g.moveLeft(n);
                          else if (which == 2) g.setWidth(n);
                          else g.setHeight(n);
                          // A form is placed on the screen (where it shows when not centred).
                          if (o.w->isWindow() && which < 2) o.w->move(g.topLeft());
                          else if (o.w->isWindow()) o.w->resize(g.size());
                          else o.w->setGeometry(g);
                      });
    };
    geometry("nTop", 0);
    geometry("nLeft", 1);
    geometry("nWidth", 2);
    geometry("nHeight", 3);
    base.property("lEnabled", [](ScrWin& o) { return Value::logical(o.w && o.w->isEnabled()); },
                  [](ScrWin& o, const Value& v) {
                      if (o.w) o.w->setEnabled(v.deref().isLogical() && v.deref().asLogical());
                  });
    base.property("lVisible", [](ScrWin& o) { return Value::logical(o.w && o.w->isVisible()); },
                  [](ScrWin& o, const Value& v) {
                      // A form's visibility cannot be set this way. Show, ShowModal and End
                      // control it instead.
                      if (o.w && !o.w->isWindow()) o.w->setVisible(v.deref().isLogical() && v.deref().asLogical());
                  });
    base.property("cToolTip", [](ScrWin& o) { return Value::text(o.w ? fromQString(o.w->toolTip()) : std::string()); },
                  [](ScrWin& o, const Value& v) {
                      if (o.w) o.w->setToolTip(toQString(textArg(v)));
                  });
    base.property("xValue", [](ScrWin& o) { return valueOf(o); }, [](ScrWin& o, const Value& v) { setValue(o, v); });
    base.property("bValid", [](ScrWin& o) { return o.bValid; }, [](ScrWin& o, const Value& v) { o.bValid = v.deref(); });
    base.property("OnClick", [](ScrWin& o) { return o.onClick; }, [](ScrWin& o, const Value& v) { o.onClick = v.deref(); });
    base.property("bAction", [](ScrWin& o) { return o.onClick; }, [](ScrWin& o, const Value& v) { o.onClick = v.deref(); });
    base.property("OnChange", [](ScrWin& o) { return o.onChange; }, [](ScrWin& o, const Value& v) { o.onChange = v.deref(); });
    base.property("OnDblClick", [](ScrWin& o) { return o.onDblClick; },
                  [](ScrWin& o, const Value& v) { o.onDblClick = v.deref(); });
    base.method("SetFocus", [](ScrWin& o, HostArgs&) {
        if (o.w) o.w->setFocus();
        return Value();
    });
    base.method("New", [](ScrWin& o, HostArgs& a) { return newControl(o, a); });

    // Every class except TFORM and TDBBROWSE inherits TCONTROL's members here. TFORM is defined
    // below with its own New, and TDBBROWSE derives from TBROWSE.
    for (const char* cls : kWindowClasses)
        if (std::string(cls) != "TFORM" && std::string(cls) != "TDBBROWSE") r.define(cls, "TCONTROL");

    // Texts of labels, edits, check boxes, memos and buttons; the chosen
    // item's text of a combo box.
    auto text = [](ScrWin& o) -> Value {
        if (auto* c = qobject_cast<TComboBox*>(o.w)) return Value::text(c->GetText());
        if (auto* c = qobject_cast<QAbstractButton*>(o.w)) return Value::text(fromQString(c->text()));
        // The number and date edits answer the text as typed, not their value.
        if (qobject_cast<TNumEdit*>(o.w) || qobject_cast<TDateEdit*>(o.w)) return Value::text(fromQString(qobject_cast<TEdit*>(o.w)->text()));
        Value v = valueOf(o);
        return v.isText() ? v : Value::text("");
    };
    auto setText = [](ScrWin& o, const Value& v) {
        if (auto* c = qobject_cast<QAbstractButton*>(o.w)) c->setText(toQString(textArg(v)));
        else if (!qobject_cast<TNumEdit*>(o.w) && !qobject_cast<TDateEdit*>(o.w)) setValue(o, v);
    };
    for (const char* cls : {"TLABEL", "TEDIT", "TEDITCUENTA", "TCHECKBOX", "TCOMBOBOX", "TMEMO", "TBUTTON"})
        r.defineFor<ScrWin>(cls).property("cText", text, setText);
    r.defineFor<ScrWin>("TEDIT")
        .property("cPicture", [](ScrWin& o) {
            auto* n = qobject_cast<TNumEdit*>(o.w);
            return Value::text(n ? n->GetPicture() : std::string());
        }, [](ScrWin& o, const Value& v) {
            if (auto* e = qobject_cast<TEdit*>(o.w)) e->SetPicture(textArg(v));
        })
        .property("nMaxLen", [](ScrWin& o) {
            auto* e = qobject_cast<TEdit*>(o.w);
            return Value::integer(e ? e->maxLength() : 0);
        }, [](ScrWin& o, const Value& v) {
            if (auto* e = qobject_cast<TEdit*>(o.w)) e->SetMaxLen(intArg(v, 0));
        });
    r.defineFor<ScrWin>("TEDITCUENTA").property("cNombre", [](ScrWin& o) {
        auto* e = qobject_cast<TEditCuenta*>(o.w);
        return Value::text(e ? e->cNombre : std::string());
    });
    r.defineFor<ScrWin>("TDATEEDIT").property("dValue", [](ScrWin& o) { return valueOf(o); },
                                             [](ScrWin& o, const Value& v) { setValue(o, v); });
    r.defineFor<ScrWin>("TCHECKBOX").property("lChecked", [](ScrWin& o) { return valueOf(o); },
                                             [](ScrWin& o, const Value& v) { setValue(o, v); });
    r.defineFor<ScrWin>("TRADIOGROUP").property("nOption", [](ScrWin& o) { return valueOf(o); },
                                               [](ScrWin& o, const Value& v) { setValue(o, v); });
    r.defineFor<ScrWin>("TCOMBOBOX")
        .property("nItem", [](ScrWin& o) { return valueOf(o); }, [](ScrWin& o, const Value& v) { setValue(o, v); })
        .property("aItems", [](ScrWin& o) {
            std::vector<Value> items;
            if (auto* c = qobject_cast<TComboBox*>(o.w))
                for (int i = 0; i < c->count(); ++i) items.push_back(Value::text(fromQString(c->itemText(i))));
            return Value::array(std::move(items));
        }, [](ScrWin& o, const Value& v) {
            if (auto* c = qobject_cast<TComboBox*>(o.w)) c->SetItems(textsOf(v));
        });
    r.defineFor<ScrWin>("TBUTTON").property("nModalResult", [](ScrWin& o) { return Value::integer(o.nModalResult); },
                                           [](ScrWin& o, const Value& v) { o.nModalResult = intArg(v, 0); });
    r.defineFor<ScrWin>("TBROWSE")
        .property("nRecNo", [](ScrWin& o) { return Value::integer(o.data ? o.data->RecNo() : 0); },
                  [](ScrWin& o, const Value& v) {
                      if (o.data) o.data->GoTo(intArg(v, 1));
                  })
        .method("SetArray", [](ScrWin& o, HostArgs& a) {
            setRows(o, a.value(0), textsOf(a.value(1)));
            return Value();
        })
        .method("SetDataSet", [](ScrWin& o, HostArgs& a) {
            setDataSet(o, a.value(0));
            return Value();
        })
        .property("nClrPane", [](ScrWin& o) {
            auto* b = qobject_cast<TBrowse*>(o.w);
            return Value::integer(b ? toColorRef(b->gridModel()->clrPane) : 0);
        }, [](ScrWin& o, const Value& v) {
            if (auto* b = qobject_cast<TBrowse*>(o.w)) b->SetPaneColor(fromColorRef(intArg(v, 0)));
        })
        .property("lAutoSeek", [](ScrWin& o) {
            auto* b = qobject_cast<TBrowse*>(o.w);
            return Value::logical(b && b->lAutoSeek);
        }, [](ScrWin& o, const Value& v) {
            if (auto* b = qobject_cast<TBrowse*>(o.w)) b->lAutoSeek = v.deref().isLogical() && v.deref().asLogical();
        });
    // Defined after TBROWSE's members, which TDBBROWSE then inherits.
    r.define("TDBBROWSE", "TBROWSE");
    // The focus colour of the edits (TEdit, and the account and date edits built on it).
    for (const char* cls : {"TEDIT", "TEDITCUENTA", "TDATEEDIT"})
        r.defineFor<ScrWin>(cls).property("nClrPaneFocus", [](ScrWin& o) {
            auto* e = qobject_cast<TEdit*>(o.w);
            return Value::integer(e ? e->nClrPaneFocus : 0);
        }, [](ScrWin& o, const Value& v) {
            if (auto* e = qobject_cast<TEdit*>(o.w)) e->nClrPaneFocus = intArg(v, 0);
        });

    auto form = r.defineFor<ScrWin>("TFORM", "TCONTROL");
    form.method("New", [](ScrWin& o, HostArgs& a) {
        if (o.w) return o.value();
        // The parent is the main form, which may be null.
        auto* f = new ScriptForm(mainForm());
        f->SetCaption(a.text(0));
        // The width and height default to 400 by 300.
        f->resize(intArg(a.value(1), 400), intArg(a.value(2), 300));
        f->OnClose = [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))](TForm&) {
            auto p = wp.lock();
            // With no block, or with a block that fails, the form closes. Only an answer of .F.
            // keeps it open.
            if (!p || !p->onClose.deref().isBlock()) return true;
            Value r;
            if (!fire(*p, p->onClose, &r)) return true;
            return !r.isLogical() || r.asLogical();
        };
        f->OnInitialize = [wp = std::weak_ptr<ScrWin>(std::static_pointer_cast<ScrWin>(o.shared_from_this()))](TForm&) {
            if (auto p = wp.lock()) fire(*p, p->onInit);
        };
        o.w = f;
        o.form = f;
        // Listed so closeRunForms can delete the form at the end of the run.
        openForms().push_back(f);
        return o.value();
    });
    form.property("cCaption", [](ScrWin& o) {
        auto* f = qobject_cast<TForm*>(o.w);
        return Value::text(f ? f->Caption() : std::string());
    }, [](ScrWin& o, const Value& v) {
        if (auto* f = qobject_cast<TForm*>(o.w)) f->SetCaption(textArg(v));
    });
    form.property("nModalResult", [](ScrWin& o) {
        auto* f = qobject_cast<TForm*>(o.w);
        // Read-only: the form's result after it closes.
        return Value::integer(f ? f->nModalResult : 0);
    });
    form.property("OnClose", [](ScrWin& o) { return o.onClose; }, [](ScrWin& o, const Value& v) { o.onClose = v.deref(); });
    form.property("OnInit", [](ScrWin& o) { return o.onInit; }, [](ScrWin& o, const Value& v) { o.onInit = v.deref(); });
    form.property("lCentered", [](ScrWin& o) {
        auto* f = qobject_cast<TForm*>(o.w);
        return Value::logical(f && f->lCentered);
    }, [](ScrWin& o, const Value& v) {
        if (auto* f = qobject_cast<TForm*>(o.w)) f->lCentered = v.deref().isLogical() && v.deref().asLogical();
    });
    form.method("ShowModal", [](ScrWin& o, HostArgs& a) { return Value::integer(showModal(o, centre(o, a))); });
    form.method("Show", [](ScrWin& o, HostArgs& a) {
        // Show returns at once without waiting for the form. Errors in its blocks appear in a box,
        // as fire does for modeless forms.
        if (auto* f = dynamic_cast<ScriptForm*>(o.w.data()); f && !programClosing()) f->Show(centre(o, a));
        return Value();
    });
    // End([nResult]): closes with a result (Aceptar, 1, checks the form first).
    form.method("End", [](ScrWin& o, HostArgs& a) {
        auto* f = dynamic_cast<ScriptForm*>(o.w.data());
        // The result defaults to kResultCancel. kResultOk checks the form first and answers .F.,
        // leaving the form open, when a control refuses.
        int result = static_cast<int>(a.integer(0, kResultCancel));
        if (!f || (result == kResultOk && !formValid(*f))) return Value::logical(false);
        f->End(result);
        return Value::logical(true);
    });
}

// A report's preview or printing dialog opens over the script's modal form, if one is open.
QWidget* reportParent() {
    // The modal widget comes first, then the active window, then the main form.
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return mainForm();
}

void closeRunForms() {
    // The list is moved out and cleared before the loop, so it is already empty while the forms
    // are being hidden.
    std::vector<QPointer<ScriptForm>> forms = std::move(openForms());
    openForms().clear();
    for (auto& f : forms) {
        if (!f) continue;
        // OnClose is cleared so hiding the form does not run the script's block after the run has
        // ended.
        f->OnClose = nullptr;
        f->hide();
        // deleteLater waits for the event loop, so a handler still running inside the form does
        // not lose its widget.
        f->deleteLater();
    }
}

}  // namespace

int openScriptForms() {
    int n = 0;
    // Only visible forms count, so forms that have ended but are not yet deleted are left out.
    for (auto& f : openForms())
        if (f && f->isVisible()) ++n;
    return n;
}

void installScriptWindows() {
    defineClasses();
    ScriptDialogs d;
    d.msgInput = [](Value& value, std::string_view prompt, std::string_view title, std::string_view image,
                    std::string_view picture) {
        // Each dialog answers "not accepted" when the program is closing.
        return !programClosing() && MSGINPUT(value, prompt, title, image, picture);
    };
    d.msgArray = [](Value rows, const std::vector<std::string>& titles, std::string_view title, bool readOnly) {
        return programClosing() ? 0 : MSGARRAY(std::move(rows), titles, title, readOnly);
    };
    d.msgDataset = [](ScrDataSet& ds, std::string_view title) {
        if (programClosing()) return false;
        // The grid works on a copy; the script's data set moves to the row chosen.
        DataSet view("MsgDataset");
        std::vector<FieldDef> fields;
        for (const std::string& f : ds.fields()) fields.push_back({f, '?', 0, 0});
        std::vector<Value> rows;
        rows.reserve(ds.rows().size());
        for (const auto& r : ds.rows()) rows.push_back(Value::array(r));
        view.SetStructure(std::move(fields));
        view.OpenArray(Value::array(std::move(rows)));
        // The grid starts on the data set's current row when that row is valid, and otherwise at
        // the top.
        if (ds.recNo() >= 1 && ds.recNo() <= static_cast<long>(ds.rows().size())) view.GoTo(ds.recNo());
        else view.GoTop();
        if (!MSGDATASET(view, title)) return false;
        // The script's data set moves only when the dialog was accepted.
        ds.goTo(view.RecNo());
        return true;
    };
    d.newWindow = [](const std::string& cls, xbase::Args& a) -> Value {
        if (programClosing()) {
            ErrorInfo err;
            err.genCode = gencode::NoFunc;
            err.subSystem = "TALLYRA";
            err.severity = ErrorSeverity::Error;
            err.description = ansi(u8"El programa se está cerrando");
            err.operation = cls;
            throw RuntimeError(std::move(err));
        }
        // Made through make_shared, because New and the event connections call shared_from_this.
        return std::make_shared<ScrWin>(cls, a.engine())->value();
    };
    d.runEnded = closeRunForms;
    setScriptDialogs(std::move(d));

    // The reports: the files, and the program's preview, printer and spreadsheet.
    installScriptReportFiles();
    // Takes back the file outputs that installScriptReportFiles has just set, keeps them, and adds
    // the preview, printer and spreadsheet before installing the whole set again.
    ScriptReportOutput o = setScriptReportOutput({});
    // Shading comes from the main form when there is one, and from the settings file otherwise.
    o.pijama = [] { return mainForm() ? mainForm()->lReportPijama : UserSettings().pijama(); };
    o.preview = [](TReport& r) {
        if (programClosing()) return false;
        // Once the preview has been shown, the answer is always true.
        previewReport(r, mainForm() ? mainForm()->cPrinter : std::string(), reportParent());
        return true;
    };
    o.print = [](TReport& r) {
        return !programClosing() && printReport(r, mainForm() ? mainForm()->cPrinter : std::string(), reportParent());
    };
    // While the program is closing, the answer is the empty string.
    o.excel = [](TReport& r) { return programClosing() ? std::string() : excelReport(r); };
    setScriptReportOutput(std::move(o));
}

}  // namespace tallyra::scripting
