#include "windows/Messages.h"

#include "widgets/MessageDialog.h"

namespace Messages {

bool confirmDelete(QWidget *parent, const QString &entry)
{
    // The entry by name: a search may have scrolled the list since it was chosen.
    return Mmsg(entry.trimmed().isEmpty() ? ConfirmDelete : entry + u'\n' + ConfirmDelete,
                MessageButtons::OKCancel, parent)
           == MessageButton::OK;
}

void tellNotDone(ChangeResult result, QWidget *parent)
{
    switch (result) {
    case ChangeResult::Done:
        return;
    case ChangeResult::Changed:
        Mmsg(EntryChanged, MessageButtons::OK, parent);
        return;
    case ChangeResult::Gone:
        Mmsg(EntryGone, MessageButtons::OK, parent);
        return;
    case ChangeResult::Failed:
        break;
    }
    Mmsg(SaveFailed, MessageButtons::OK, parent);
}

QString changedElsewhere(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    return QStringLiteral("שונו בתוכנה אחרת: ") + names.join(QStringLiteral(", ")) + u'\n';
}
} // namespace Messages
