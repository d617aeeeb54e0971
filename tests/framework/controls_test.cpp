// Bound controls on a form: a row edited, saved and cancelled through them;
// what counts as unsaved work on the form; the date edit's forms and empty state; text pictures; the focus colour;
// text crossing into Qt.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "framework/ui_helpers.h"
#include "framework/valueformat.h"

namespace tallyra {
namespace {

using test::u8q;

TEST(QtText, Windows1252CrossesIntoQtAndBack) {
    std::string ansi = "Compa\xF1" "\xED" "a \x80 \x93ok\x94";  // n-tilde, i-acute, euro, curly quotes
    QString q = toQString(ansi);
    EXPECT_EQ(q, u8q(u8"Compañía € “ok”"));
    EXPECT_EQ(fromQString(q), ansi);
    // Outside the code page: a question mark each (the emoji is one character).
    EXPECT_EQ(fromQString(u8q(u8"Ω x 😀")), "? x ?");
}

// A third-party row: one field of each kind the controls take.
void thirdParties(DataSet& ds) {
    ds.AddField("CODIGO", 'N', 10);
    ds.AddField("NOMBRE", 'C', 60);
    ds.AddField("ALTA", 'D', 8);
    ds.AddField("ACTIVO", 'L', 1);
    ds.AddField("DIARIO", 'C', 1);
    ds.AddField("DIAS", 'N', 3);
    ds.Open();
    ds.AddRow({Value::integer(1), Value::text("Uno"), Value::date(dayNumber(2024, 1, 2)), Value::logical(true),
               Value::text("1"), Value::integer(30)});
    ds.AddRow({Value::integer(2), Value::text("Dos"), Value::emptyDate(), Value::logical(false), Value::text("A"),
               Value::integer(0)});
    ds.GoTop();
}

struct ThirdPartyForm {
    TForm form;
    TEdit* code = new TEdit(&form, "CODIGO");
    TEdit* name = new TEdit(&form, "NOMBRE");
    TDateEdit* since = new TDateEdit(&form, "ALTA");
    TCheckBox* active = new TCheckBox(&form, "ACTIVO", "Activo");
    TComboBox* journal = new TComboBox(&form, "DIARIO");
    TSpinner* days = new TSpinner(&form, "DIAS", 0, 999);
    ThirdPartyForm() {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : std::initializer_list<QWidget*>{code, name, since, active, journal, days}) layout->addWidget(w);
        name->SetMaxLen(60);
        name->SetUpper(true);
        journal->SetItems({"1", "2", "A"});
    }
};

TEST(BoundControls, FormEditsSavesAndCancelsARow) {
    DataSet ds;
    thirdParties(ds);
    ThirdPartyForm f;
    f.form.AsignaDataset(&ds);
    EXPECT_TRUE(f.form.SetFirstDCDisabled());
    EXPECT_FALSE(f.code->isEnabled());  // the key is not edited
    f.form.show();

    EXPECT_EQ(f.code->GetText(), "1");
    EXPECT_EQ(f.name->GetText(), "UNO");  // an upper-case edit shows upper case, as its picture does
    EXPECT_EQ(f.since->text(), QStringLiteral("02-01-2024"));
    EXPECT_TRUE(f.active->isChecked());
    EXPECT_EQ(f.journal->GetText(), "1");
    EXPECT_EQ(f.days->value(), 30);

    // Edit and save: what is typed lands in the edit buffer, Update stores it.
    ASSERT_TRUE(ds.Edit());
    f.name->setFocus();
    f.name->selectAll();
    test::typeText(f.name, u8q(u8"compañía"));
    EXPECT_EQ(f.name->GetText(), ansi(u8"COMPAÑÍA"));
    EXPECT_EQ(ds.FieldGet("NOMBRE"), Value::text(ansi(u8"COMPAÑÍA")));
    EXPECT_EQ(ds.viewRow(0)[1], Value::text("Uno"));  // not stored yet
    f.since->setFocus();
    f.since->selectAll();
    QTest::keyClicks(f.since, QStringLiteral("150324"));
    f.active->click();
    f.journal->setFocus();
    QTest::keyClick(f.journal, Qt::Key_Down);
    f.days->setValue(45);
    f.form.StoreControls();
    ASSERT_TRUE(ds.Update());
    const auto& row = ds.viewRow(0);
    EXPECT_EQ(row[1], Value::text(ansi(u8"COMPAÑÍA")));
    EXPECT_EQ(row[2], Value::date(dayNumber(2024, 3, 15)));
    EXPECT_EQ(row[3], Value::logical(false));
    EXPECT_EQ(row[4], Value::text("2"));
    EXPECT_EQ(row[5], Value::integer(45));

    // Moving shows the next row.
    ds.Skip();
    EXPECT_EQ(f.name->GetText(), "DOS");
    EXPECT_EQ(f.since->text(), QString());  // the empty date shows blank
    EXPECT_EQ(f.journal->GetText(), "A");

    // Cancel: the controls show the stored row again.
    ds.Edit();
    f.name->setFocus();
    f.name->selectAll();
    QTest::keyClicks(f.name, QStringLiteral("otro"));
    EXPECT_EQ(ds.FieldGet("NOMBRE"), Value::text("OTRO"));
    ds.Cancel();
    EXPECT_EQ(f.name->GetText(), "DOS");
    EXPECT_EQ(ds.viewRow(1)[1], Value::text("Dos"));
}

TEST(BoundControls, ModalResultAndVetoedClose) {
    TForm dialog;
    int asked = 0;
    bool allow = false;
    dialog.OnClose = [&](TForm& f) {
        ++asked;
        return allow || f.nModalResult == kResultCancel;
    };
    QTimer::singleShot(0, [&] {
        dialog.End(kResultOk);  // refused: stays open
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.nModalResult, 0);
        allow = true;
        dialog.End(kResultOk);
    });
    EXPECT_EQ(dialog.ShowModal(), kResultOk);
    EXPECT_EQ(asked, 2);

    // Escape goes through the close handler too.
    allow = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.End(kResultCancel);
    });
    EXPECT_EQ(dialog.ShowModal(), kResultCancel);
}

// What Escape and the close box ask about: every kind of field the form
// binds or watches is a change while it holds another value than it showed.
TEST(BoundControls, EveryKindOfFieldIsAChangeUntilItHoldsItsValueAgain) {
    DataSet ds;
    thirdParties(ds);
    ThirdPartyForm f;
    auto* amount = new TNumEdit(&f.form);
    amount->SetValue(1234.5);
    auto* password = new TEdit(&f.form);
    password->setEchoMode(QLineEdit::Password);
    f.form.layout()->addWidget(amount);
    f.form.layout()->addWidget(password);
    f.form.WatchChanges(amount);
    f.form.WatchChanges(password);
    f.form.AsignaDataset(&ds);
    ASSERT_TRUE(ds.Edit());
    f.form.show();
    f.form.activateWindow();
    ASSERT_TRUE(test::waitActive(&f.form));
    EXPECT_FALSE(f.form.HasUnsavedChanges());

    // An amount shown as typed while it has the focus is the same amount.
    const QString shown = amount->text();
    amount->setFocus();
    EXPECT_NE(amount->text(), shown);
    EXPECT_FALSE(f.form.HasUnsavedChanges());

    const struct {
        const char* kind;
        std::function<void()> change, back;
    } cases[] = {
        {"text", [&] { test::typeText(f.name, QStringLiteral("x")); },
         [&] { QTest::keyClick(f.name, Qt::Key_Backspace); }},
        {"date typed in another form",
         [&] {
             f.since->selectAll();
             QTest::keyClicks(f.since, QStringLiteral("150324"));
         },
         [&] {
             f.since->selectAll();
             QTest::keyClicks(f.since, QStringLiteral("020124"));
         }},
        {"tick", [&] { f.active->click(); }, [&] { f.active->click(); }},
        {"list", [&] { QTest::keyClick(f.journal, Qt::Key_Down); }, [&] { QTest::keyClick(f.journal, Qt::Key_Up); }},
        {"spin box", [&] { QTest::keyClick(f.days, Qt::Key_Up); }, [&] { QTest::keyClick(f.days, Qt::Key_Down); }},
        {"amount",
         [&] {
             amount->selectAll();
             QTest::keyClicks(amount, QStringLiteral("99"));
         },
         [&] {
             amount->selectAll();
             QTest::keyClicks(amount, QStringLiteral("1234,5"));
         }},
        {"password", [&] { test::typeText(password, QStringLiteral("abc")); }, [&] { password->clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.change();
        EXPECT_TRUE(f.form.HasUnsavedChanges());
        c.back();
        EXPECT_FALSE(f.form.HasUnsavedChanges());
    }
    // No copy of a password is kept to compare it.
    test::typeText(password, QStringLiteral("abc"));
    EXPECT_FALSE(fieldState(password).toByteArray().contains("abc"));
    // Once saved, what the form holds is unchanged.
    f.active->click();
    f.form.MarkUnchanged();
    EXPECT_FALSE(f.form.HasUnsavedChanges());
}

// A page a dialog embeds judges its own work.
class WorkPage : public TTabsFolderPage {
public:
    using TTabsFolderPage::TTabsFolderPage;
    bool HasUnsavedChanges() const override { return typed; }
    bool typed = false;
};

// A dialog counts every editable field it shows as work, none of which it
// registers: on a tab not in front and a wizard step not shown too, the rows
// of a grid kept in memory, a list's choice, ticked items and an embedded
// page; not a read-only field, a field it hid, one it left out, a window of
// its own, nor anything unbound on a dialog that keeps no work.
TEST(BoundControls, ADialogCountsEveryFieldItShowsUnlessItLeavesItOut) {
    TForm form;
    auto* v = new QVBoxLayout(&form);
    auto* tabs = new QTabWidget(&form);
    auto* front = new QWidget;
    auto* back = new QWidget;
    tabs->addTab(front, QStringLiteral("Uno"));
    tabs->addTab(back, QStringLiteral("Dos"));
    v->addWidget(tabs);
    auto* text = new TEdit(front);
    auto* memo = new QPlainTextEdit(front);
    auto* date = new TDateEdit(back);
    date->SetDate(dayNumber(2024, 1, 2));
    auto* steps = new QStackedWidget(&form);
    auto* step1 = new QWidget;
    auto* step2 = new QWidget;
    steps->addWidget(step1);
    steps->addWidget(step2);
    v->addWidget(steps);
    auto* tick = new QCheckBox(QStringLiteral("Sí"), step1);
    auto* radios = new TRadioGroup(step2, {}, {"Uno", "Dos"});
    radios->SetOption(1);
    auto* spin = new QSpinBox(step2);
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    auto* group = new QGroupBox(QStringLiteral("Opcional"), &form);
    group->setCheckable(true);
    auto* inGroup = new TEdit(group);
    auto* colours = new QListWidget(&form);
    colours->addItems({QStringLiteral("Ninguno"), QStringLiteral("Rojo")});
    colours->setCurrentRow(0);
    auto* labels = new QTreeWidget(&form);
    auto* label = new QTreeWidgetItem(labels, {QStringLiteral("REVISAR")});
    label->setFlags(label->flags() | Qt::ItemIsUserCheckable);
    label->setCheckState(0, Qt::Unchecked);
    DataSet rows;
    rows.AddField("IMPORTE", 'N', 10, 2);
    rows.Open();
    rows.AddRow({Value::number(1)});
    auto* grid = new TBrowse(&form);
    grid->SetDataSet(&rows);
    auto* page = new WorkPage(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{combo, group, colours, labels, grid, page}) v->addWidget(w);
    // Not work: a read-only field, one the dialog hid, one left out, and a
    // field of a window of its own.
    auto* shown = new TEdit(&form);
    shown->setReadOnly(true);
    auto* hidden = new TEdit(&form);
    hidden->hide();
    auto* search = new TEdit(&form);
    form.IgnoreChanges(search);
    auto* other = new TForm(&form);
    auto* otherField = new TEdit(other);
    form.show();
    steps->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.HasUnsavedChanges());

    const struct {
        const char* kind;
        std::function<void()> change, back;  // back null: the change stays
    } cases[] = {
        {"text", [&] { text->setText(QStringLiteral("x")); }, [&] { text->clear(); }},
        {"memo", [&] { memo->setPlainText(QStringLiteral("nota")); }, [&] { memo->clear(); }},
        {"date on a tab behind", [&] { date->SetDate(dayNumber(2024, 3, 15)); },
         [&] { date->SetDate(dayNumber(2024, 1, 2)); }},
        {"tick", [&] { tick->setChecked(true); }, [&] { tick->setChecked(false); }},
        {"radio on a step not shown", [&] { radios->SetOption(2); }, [&] { radios->SetOption(1); }},
        {"spin box on a step not shown", [&] { spin->setValue(3); }, [&] { spin->setValue(0); }},
        {"list", [&] { combo->setCurrentIndex(1); }, [&] { combo->setCurrentIndex(0); }},
        {"checkable group", [&] { group->setChecked(false); }, [&] { group->setChecked(true); }},
        {"field of a group", [&] { inGroup->setText(QStringLiteral("y")); }, [&] { inGroup->clear(); }},
        {"list box", [&] { colours->setCurrentRow(1); }, [&] { colours->setCurrentRow(0); }},
        {"ticked item", [&] { label->setCheckState(0, Qt::Checked); },
         [&] { label->setCheckState(0, Qt::Unchecked); }},
        {"a row added to a grid", [&] { rows.AddRow({Value::number(2)}); }, nullptr},
        {"embedded page", [&] { page->typed = true; }, [&] { page->typed = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.change();
        EXPECT_TRUE(form.HasUnsavedChanges());
        if (!c.back) {
            form.MarkUnchanged();
            continue;
        }
        c.back();
        EXPECT_FALSE(form.HasUnsavedChanges());
    }
    // A grid sorted by the person holds the same rows.
    rows.Sort(1, true);
    EXPECT_FALSE(form.HasUnsavedChanges());
    for (TEdit* e : {shown, hidden, search, otherField}) e->setText(QStringLiteral("z"));
    EXPECT_FALSE(form.HasUnsavedChanges());
    // A dialog that keeps no work counts only what it binds or watches.
    form.lWatchAll = false;
    form.MarkUnchanged();
    text->setText(QStringLiteral("x"));
    EXPECT_FALSE(form.HasUnsavedChanges());
    form.WatchChanges(text);
    text->clear();
    EXPECT_TRUE(form.HasUnsavedChanges());
}

TEST(DateEdit, TypedFormsAndTheEmptyDate) {
    struct Case {
        const char* typed;
        int y, m, d;  // 0: empty date; -1: not a date
    } cases[] = {
        {"", 0, 0, 0},           {"   ", 0, 0, 0},         {"29-02-2024", 2024, 2, 29}, {"29/02/24", 2024, 2, 29},
        {"290224", 2024, 2, 29}, {"29022024", 2024, 2, 29}, {"1-3-24", 2024, 3, 1},     {"05-06-59", 2059, 6, 5},
        {"05-06-60", 1960, 6, 5}, {"31-02-2024", -1, 0, 0}, {"12-03-", -1, 0, 0},       {"12-13-2024", -1, 0, 0},
        {"2024-03-01", -1, 0, 0}, {"1234567", -1, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto got = parseTypedDate(c.typed);
        if (c.y < 0)
            EXPECT_FALSE(got.has_value());
        else
            EXPECT_EQ(got, c.y == 0 ? kEmptyDay : dayNumber(c.y, c.m, c.d));
    }

    DataSet ds;
    ds.AddField("FECVENCIM", 'D', 8);
    ds.Open();
    ds.AddRow({Value::date(dayNumber(2024, 5, 31))});
    ds.GoTop();
    TForm form;
    auto* date = new TDateEdit(&form, "FECVENCIM");
    auto* other = new TEdit(&form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(date);
    form.layout()->addWidget(other);
    form.AsignaDataset(&ds);
    form.show();
    QApplication::setActiveWindow(&form);

    // Clearing the date stores the empty date.
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_TRUE(ds.FieldGet(1).isEmptyDate());
    ds.Update();
    EXPECT_TRUE(ds.viewRow(0)[0].isEmptyDate());

    // A short form is written out in full when the focus leaves.
    QTest::keyClicks(date, QStringLiteral("1-3-24"));
    other->setFocus();
    EXPECT_EQ(date->text(), QStringLiteral("01-03-2024"));
    EXPECT_EQ(ds.FieldGet(1), Value::date(dayNumber(2024, 3, 1)));

    // A half-typed date is kept on screen, not stored, and stops the form.
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("31-02-2024"));
    EXPECT_EQ(ds.FieldGet(1), Value::date(dayNumber(2024, 3, 1)));
    ScopedRecordingInteraction rec;
    EXPECT_FALSE(form.CheckControls());
    EXPECT_EQ(rec.last(), "Fecha incorrecta: 31-02-2024");
    EXPECT_EQ(date->text(), QStringLiteral("31-02-2024"));
    // Letters never get in.
    QTest::keyClicks(date, QStringLiteral("x"));
    EXPECT_EQ(date->text(), QStringLiteral("31-02-2024"));
}

TEST(NumericEdit, AcceptsAndShowsEuropeanAmounts) {
    struct Shown {
        double n;
        const char* picture;
        const char* text;
    } shown[] = {
        {1234.5, "@E 999,999,999.99", "1.234,50"}, {-16030.75, "@E 99,999,999.99", "-16.030,75"},
        {1234567, "@E 9,999,999", "1.234.567"},   {0, "@EZ 999,999.99", ""},
        {0.5, "@E 99.99", "0,50"},                 {1234.5, "999,999.99", "1,234.50"},
    };
    for (auto& c : shown) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(displayText(Value::number(c.n), c.picture), c.text);
    }
    struct Typed {
        const char* text;
        const char* picture;
        std::optional<double> n;
    } typed[] = {
        {"1.234,56", "@E 999,999.99", 1234.56}, {"1234,5", "@E 999,999.99", 1234.5}, {"", "@E 999.99", 0.0},
        {"-300", "@E 999.99", -300.0},         {"1,234.56", "999,999.99", 1234.56}, {"12a", "@E 999.99", std::nullopt},
    };
    for (auto& c : typed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTypedNumber(c.text, c.picture), c.n);
    }

    DataSet ds;
    ds.AddField("IMPORTE", 'N', 13, 2);
    ds.Open();
    ds.AddRow({Value::number(1250.5)});
    ds.GoTop();
    TForm form;
    auto* amount = new TNumEdit(&form, "IMPORTE");
    auto* other = new TEdit(&form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(amount);
    form.layout()->addWidget(other);
    form.AsignaDataset(&ds);
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();

    EXPECT_EQ(amount->text(), QStringLiteral("1.250,50"));
    EXPECT_EQ(amount->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    amount->setFocus();
    EXPECT_EQ(amount->text(), QStringLiteral("1250,50"));  // typed without group separators
    amount->selectAll();
    // Digits beyond the picture's room are refused: nine before the comma, two after.
    QTest::keyClicks(amount, QStringLiteral("1234567890,123x"));
    EXPECT_EQ(amount->text(), QStringLiteral("123456789,12"));
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 123456789.12);
    other->setFocus();
    EXPECT_EQ(amount->text(), QStringLiteral("123.456.789,12"));

    // The keypad's decimal key types the comma.
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("12"));
    QTest::keyClick(amount, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(amount, QStringLiteral("5"));
    EXPECT_EQ(amount->text(), QStringLiteral("12,5"));
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 12.5);

    // A sign after the digits is not an amount: the form says so and keeps the text.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("30-0"));
    ScopedRecordingInteraction rec;
    EXPECT_FALSE(form.CheckControls());
    EXPECT_EQ(rec.last(), "Importe incorrecto: 30-0");
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 30);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("-300"));
    EXPECT_TRUE(form.CheckControls());
    EXPECT_TRUE(ds.Update());
    EXPECT_EQ(ds.viewRow(0)[0].asNumber(), -300);
    EXPECT_EQ(ds.viewRow(0)[0].decimals(), 2);
}

TEST(TextEdit, PictureMaxLengthAndFocusColour) {
    TForm form;
    auto* code = new TEdit(&form);
    auto* other = new TEdit(&form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(code);
    form.layout()->addWidget(other);
    form.show();
    QApplication::setActiveWindow(&form);

    code->SetPicture("@! 999AA");
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("x12ab9c1de"));
    EXPECT_EQ(code->GetText(), "129CD");  // three digits then two letters; the rest is refused
    EXPECT_EQ(code->palette().color(QPalette::Base), fromColorRef(kClrPaneFocus));
    EXPECT_EQ(fromColorRef(kClrPaneFocus), QColor(202, 238, 255));
    other->setFocus();
    EXPECT_NE(code->palette().color(QPalette::Base), fromColorRef(kClrPaneFocus));

    other->SetMaxLen(3);
    QTest::keyClicks(other, QStringLiteral("abcdef"));
    EXPECT_EQ(other->GetText(), "abc");
}

TEST(Memo, LinesAreStoredWithCrLfAndTabMovesOn) {
    DataSet ds;
    ds.AddField("NOTA", 'M');
    ds.Open();
    ds.AddRow({Value::text("FR;20;0\r\nDE;19;0\rIT;22;0\n")});
    ds.GoTop();
    TForm form;
    auto* memo = new TMemo(&form, "NOTA");
    auto* next = new TEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(memo);
    layout->addWidget(next);
    form.AsignaDataset(&ds);
    form.show();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("FR;20;0\nDE;19;0\nIT;22;0\n"));
    EXPECT_EQ(ds.FieldGet("NOTA"), Value::text("FR;20;0\r\nDE;19;0\rIT;22;0\n"));  // loading writes nothing

    ASSERT_TRUE(ds.Edit());
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    test::typeText(memo, u8q(u8"PT;23;0 ñ"));
    EXPECT_EQ(ds.FieldGet("NOTA"), Value::text(ansi(u8"FR;20;0\r\nDE;19;0\r\nIT;22;0\r\nPT;23;0 ñ")));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(ds.FieldGet("NOTA"), Value::text(ansi(u8"FR;20;0\r\nDE;19;0\r\nIT;22;0\r\nPT;23;0 ñ")));
}

}  // namespace
}  // namespace tallyra
