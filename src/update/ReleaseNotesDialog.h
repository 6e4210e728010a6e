#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace client2 {
namespace update {

// Shows the release notes delivered with an update, read-only, in place of
// an outside editor.
class ReleaseNotesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReleaseNotesDialog(const QString &path, QWidget *parent = nullptr);

    // The notes as text: UTF-8 when the bytes are valid UTF-8, GBK otherwise,
    // at most kMaxBytes of them.
    static QString readNotes(const QString &path);
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    QPlainTextEdit *textView() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};

} // namespace update
} // namespace client2
