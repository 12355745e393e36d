#pragma once

#include "storage/Stores.h"

#include <QList>

#include <optional>

// What both backends do around a change the user chose: inside the change's
// transaction, compare what the user saw with what is stored now; after it,
// say what became of the change. Only the reading and the writing are each
// backend's own.
class SeenCheck {
public:
    // True when stored (as read inside the transaction; nothing when it is
    // gone) is still exactly what was seen; otherwise false, with the reason.
    template <typename Stored>
    bool stillSeen(const std::optional<Stored> &stored, const Stored &seen, QString *why)
    {
        if (!stored)
            return gone(why);
        if (!(*stored == seen))
            return changed(why);
        return true;
    }
    // For a write made only where the row still holds what was seen, which
    // wrote nothing: the row is either still there (changed) or gone.
    bool notWritten(bool stillThere, QString *why) { return stillThere ? changed(why) : gone(why); }

    // What became of the change, once its transaction committed or not.
    ChangeResult result(bool committed) const { return committed ? ChangeResult::Done : m_result; }

private:
    bool changed(QString *why)
    {
        m_result = ChangeResult::Changed;
        *why = QStringLiteral("changed by another program since it was read");
        return false;
    }
    bool gone(QString *why)
    {
        m_result = ChangeResult::Gone;
        *why = QStringLiteral("no longer stored");
        return false;
    }

    ChangeResult m_result = ChangeResult::Failed;
};

// The identities a rolled-back batch handed out mean nothing: the entries at
// these places get none again.
template <typename Entry> void forgetIdentities(QList<Entry> *entries, const QList<qsizetype> &places)
{
    for (const qsizetype i : places)
        (*entries)[i].id = NoEntry;
}
