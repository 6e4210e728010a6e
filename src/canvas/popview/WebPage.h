#pragma once

#include <QFileDialog>
#include <QStringList>
#include <QWebPage>

namespace canvas {
namespace popview {

// The page of a web pop-up's main view. Its main frame shows allow-listed
// pages only: a navigation elsewhere (a link, a form, a script, a new
// window) goes to the desktop's browser when it is http or https, and
// nowhere otherwise. Frames inside a page load what the network manager
// lets through.
//
// What the page asks of its user (alert, confirm, prompt, the question about
// a script running too long, a file to upload) comes in the program's own
// windows, which ask the window gate like every other: while the program's
// end asks, none comes up, and the page gets the answer of a cancel.
class WebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr);

    // A page's text as a message box shows it: its line breaks kept, long
    // lines broken, and no more lines than a box has room for.
    static QString boxText(const QString &text);

    bool extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output) override;
    bool shouldInterruptJavaScript() override;

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                 NavigationType type) override;
    void javaScriptAlert(QWebFrame *frame, const QString &message) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &message) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                          QString *result) override;
    QString chooseFile(QWebFrame *frame, const QString &suggestedFile) override;

private:
    // The message box's answer (QDialog's result).
    int ask(const QString &message, int buttons);
    QStringList chooseFiles(const QString &suggestedFile, QFileDialog::FileMode mode);
};

} // namespace popview
} // namespace canvas
