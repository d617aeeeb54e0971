// The windows of the error handling: the error form (message, one button per
// option, the log as details), the progress window of the log upload, the
// ErrorUi that puts them on screen, and the application object whose event
// loop sends an exception escaping an event handler to the error handler.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "shell/errorsys.h"

class QWidget;

namespace tallyra {

class TFrmError : public QDialog {
    Q_OBJECT
public:
    TFrmError(const QString& message, const QStringList& options, const QString& details, QWidget* owner);
    // The option chosen (1-based); 0 when the form was closed without one.
    int choice() const { return choice_; }

private:
    int choice_ = 0;
};

class TFrmSendErrorLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSendErrorLog(QWidget* owner);
};

class WidgetErrorUi : public ErrorUi {
public:
    // The main window owns the forms and carries the title; it may be set later.
    void setMainWindow(QWidget* w) { main_ = w; }
    int showError(std::string_view message, const std::vector<std::string>& options,
                  std::string_view details) override;
    void showSendProgress() override;
    void closeSendProgress() override;
    void appendMainTitle(std::string_view text) override;

private:
    QPointer<QWidget> main_;
    QPointer<TFrmSendErrorLog> progress_;
};

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    // An exception out of an event handler reaches the error handler: the
    // action is abandoned and, when the user chooses "&Salir", the event
    // loop ends with exit code 1.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Where an event went, for the error log: the page or dialog, the control
// and the event ("TFrmConfig:Aceptar (MouseButtonRelease)").
std::string describeEventTarget(QObject* receiver, QEvent* event);

}  // namespace tallyra
