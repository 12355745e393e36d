#include "windows/Messages.h"

#include "widgets/frm42MSG.h"

namespace Messages {

bool confirmDelete(QWidget *parent, int *answer)
{
    *answer = Mmsg(ConfirmDelete, 2, parent);
    return *answer == frm42MSG::AnswerOK;
}

} // namespace Messages
