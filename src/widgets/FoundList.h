#pragma once

#include <QList>
#include <QListWidget>
#include <QString>

#include <functional>
#include <utility>

// The drop-down list of a search: group headings, under each the things
// found, each with its title and a line saying why it was found, the matched
// words highlighted, and notes (how many more; nothing found) that take no
// click. It never takes the focus: the field it drops from keeps it and
// moves through it with the arrow keys.
class FoundList : public QListWidget {
    Q_OBJECT
public:
    using Stretch = std::pair<qsizetype, qsizetype>; // start, length
    struct Row {
        enum Kind { Heading, Item, Note };
        Kind kind = Item;
        QString title;
        QList<Stretch> titleMarks;
        QString detail;
        QList<Stretch> detailMarks;
        QString spoken; // what a screen reader says for it, when not its title
    };

    explicit FoundList(QWidget *parent = nullptr);

    // The form a title or detail is drawn in (codes made isolates, as on the
    // page); it may only add characters, so that the marks still fall on the
    // same characters. None: drawn as given.
    using DrawnForm = std::function<QString(const QString &)>;
    void setDrawnForm(DrawnForm form);
    const DrawnForm &drawnForm() const { return m_drawnForm; }

    // Shows these rows, the first item current.
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }
    // Moves the current item step items on (negative: back), over headings
    // and notes, stopping at the first and the last item.
    void moveCurrent(int step);
    // The row of the current item, or -1.
    int currentRowIndex() const;
    // As high as its rows, up to limit.
    int heightFor(int limit) const;
    // Draws rows of every kind, with every letter, digit and sign a row may
    // hold, once offscreen: the fonts, their fallbacks for the marks codes are
    // drawn with, and the glyphs are then loaded, which otherwise the first
    // showing of the list does while a key press waits for it. It takes a
    // moment, for when the list is about to be needed; the list itself is
    // left as it is.
    void prepareDrawing();

    static constexpr int RowRole = Qt::UserRole;

signals:
    // An item was clicked; row is its index in rows().
    void chosen(int row);

private:
    QList<Row> m_rows;
    DrawnForm m_drawnForm;
};
