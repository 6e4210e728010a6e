/*
 * Shows a notes file in a read-only text box with an OK button, decoding the bytes itself because
 * the file may be UTF-8 or GBK.
 */
#include "update/ReleaseNotesDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCodec>
#include <QVBoxLayout>

#include "kxlib/GbkCodec.h"
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

ReleaseNotesDialog::ReleaseNotesDialog(const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit(this))
{
    setWindowTitle(updateBoxTitle());
    m_text->setReadOnly(true);
    m_text->setPlainText(readNotes(path));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(560, 420);
}

QString ReleaseNotesDialog::readNotes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty text, so the dialog still appears, only blank.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(kMaxBytes);
    // The state counts invalid bytes. A character cut in two by the kMaxBytes limit is held there
    // as incomplete, not invalid, so long UTF-8 notes are not mistaken for GBK.
    QTextCodec::ConverterState state;
    const QString utf8
        = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return utf8;
    return utils::fromGbk(bytes);
}

} // namespace update
} // namespace client2
