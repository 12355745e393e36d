#include "windows/Messages.h"

#include "widgets/frm42MSG.h"

namespace Messages {

bool confirmDelete(QWidget *parent, const QString &entry, int *answer)
{
    // The entry by name: a search may have scrolled the list since it was chosen.
    *answer = Mmsg(entry.trimmed().isEmpty() ? ConfirmDelete : entry + u'\n' + ConfirmDelete, 2, parent);
    return *answer == frm42MSG::AnswerOK;
}

void tellNotDone(ChangeResult result, QWidget *parent)
{
    switch (result) {
    case ChangeResult::Done:
        return;
    case ChangeResult::Changed:
        Mmsg(EntryChanged, 1, parent);
        return;
    case ChangeResult::Gone:
        Mmsg(EntryGone, 1, parent);
        return;
    case ChangeResult::Failed:
        break;
    }
    Mmsg(SaveFailed, 1, parent);
}

} // namespace Messages
