/*
 * Keeps a pop-up's main frame on allow-listed addresses and answers the page's dialogs with the
 * program's own windows. A navigation is judged before it starts and either goes on to QWebPage or
 * is handed to the desktop. Alert, confirm and the slow-script question share ask; both kinds of
 * file request share chooseFiles. The dialogs follow one pattern: a HandlerScope on the pop-up, a
 * nested exec, then a QPointer that copes with a dialog destroyed meanwhile.
 */
#include "canvas/popview/WebPage.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QWebFrame>
#include <QWidget>

#include "canvas/ReleasedCanvases.h"
#include "canvas/WindowGate.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/WebAllowList.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/StartupUtils.h"

namespace canvas {
namespace popview {

using client2::kxlib::KxLogger;

namespace {

constexpr int kBoxLineChars = 40;
constexpr int kBoxLines = 8;
constexpr int kPromptTitleChars = 24;

// The pop-up the page is shown in. A window that asks for the page is an
// entry into it: the pop-up is not freed under the page's script while the
// window waits for its answer.
QObject *popupOf(const QWebPage &page)
{
    return page.view() ? page.view()->window() : nullptr;
}

} // namespace

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
}

QString WebPage::boxText(const QString &text)
{
    QString plain = text;
    // "\r\n" goes first; turning each "\r" into "\n" first would make two breaks of one.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : plain.split(QLatin1Char('\n'))) {
        // The loop below adds nothing for an empty line, so a blank line is kept here. A line of
        // 100 characters becomes pieces of 40, 40 and 20.
        if (line.isEmpty())
            lines << line;
        for (int at = 0; at < line.size(); at += kBoxLineChars)
            lines << line.mid(at, kBoxLineChars);
    }
    if (lines.size() > kBoxLines) {
        lines = lines.mid(0, kBoxLines);
        // The last line kept gives up three characters for the dots, so 37 plus 3 stays within 40.
        lines.last() = lines.last().left(kBoxLineChars - 3) + QLatin1String("...");
    }
    return lines.join(QLatin1String("\r\n"));
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // A frame of its own inside the page; the main frame (or a new window,
    // frame null) is what the pop-up shows.
    const bool shown = !frame || frame == mainFrame();
    if (!shown || WebAllowList::shared().allows(url))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                              "Web pop-up: navigation to %s is not shown here; handed to the desktop",
                              WebAllowList::originOf(url).toUtf8().constData());
    utils::openUrlExternally(url);
    // False stops the load in the page, so the frame keeps what it shows.
    return false;
}

int WebPage::ask(const QString &message, int buttons)
{
    const HandlerScope entry(popupOf(*this));
    QPointer<MessageBoxView> box = new MessageBoxView(view(), boxText(message));
    box->setButtons(buttons | MessageBoxView::BaseSkin | MessageBoxView::CentreOnChild);
    box->createUi();
    const int answer = box->exec();
    // exec runs its own event loop, in which the box can go with its parent view; the QPointer is
    // then null and the delete does nothing.
    delete box.data();
    return answer;
}

void WebPage::javaScriptAlert(QWebFrame *, const QString &message)
{
    ask(message, MessageBoxView::ButtonOk);
}

bool WebPage::javaScriptConfirm(QWebFrame *, const QString &message)
{
    return ask(message, MessageBoxView::ButtonOk | MessageBoxView::ButtonCancel) == QDialog::Accepted;
}

bool WebPage::javaScriptPrompt(QWebFrame *, const QString &message, const QString &defaultValue,
                               QString *result)
{
    const HandlerScope entry(popupOf(*this));
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    // A longer first line is cut to 21 characters and "...", 24 in all.
    QPointer<ReNameView> dialog = new ReNameView(
        view(),
        firstLine.size() > kPromptTitleChars ? firstLine.left(kPromptTitleChars - 3) + "..." : firstLine,
        defaultValue);
    dialog->createUi();
    // exec must come first: only after it does the test of dialog tell whether it survived, and
    // currentText is read only if it did.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted && result)
        *result = QString::fromStdString(dialog->currentText());
    delete dialog.data();
    return accepted;
}

bool WebPage::shouldInterruptJavaScript()
{
    // Ok stops the script; a cancel lets it run on.
    return ask(QString::fromUtf8("页面上的脚本运行时间过长, 是否停止该脚本?"),
               MessageBoxView::ButtonOk | MessageBoxView::ButtonCancel)
        == QDialog::Accepted;
}

QString WebPage::chooseFile(QWebFrame *, const QString &suggestedFile)
{
    // value(0) yields an empty name for the empty list of a cancelled choice.
    return chooseFiles(suggestedFile, QFileDialog::ExistingFile).value(0);
}

bool WebPage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    if (extension != ChooseMultipleFilesExtension || !output)
        return QWebPage::extension(extension, option, output);
    const auto *asked = static_cast<const ChooseMultipleFilesExtensionOption *>(option);
    const QString suggested = asked ? asked->suggestedFileNames.value(0) : QString();
    static_cast<ChooseMultipleFilesExtensionReturn *>(output)->fileNames
        = chooseFiles(suggested, QFileDialog::ExistingFiles);
    // A cancelled choice counts as handled too: true with an empty list.
    return true;
}

QStringList WebPage::chooseFiles(const QString &suggestedFile, QFileDialog::FileMode mode)
{
    const HandlerScope entry(popupOf(*this));
    QPointer<QFileDialog> dialog = new QFileDialog(view(), QString(), suggestedFile);
    dialog->setFileMode(mode);
    // Qt's own dialog, a window of this program that the gate can hold back,
    // not one the desktop shows for it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QStringList files;
    if (WindowGate::mayShow(dialog) && dialog->exec() == QDialog::Accepted && dialog)
        files = dialog->selectedFiles();
    delete dialog.data();
    return files;
}

} // namespace popview
} // namespace canvas
