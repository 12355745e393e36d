#pragma once

#include "domain/paper/PaperDocument.h"

#include <QObject>

#include <optional>

class GuideWindow;
class QToolButton;
class QWidget;
struct Session;

// The guide on paper: the print button of the title band (Ctrl+P opens its
// menu) offers the page on show, its branch, the family's guide and its
// card, each through a print preview, or saved as a PDF.
class GuidePrinting : public QObject {
    Q_OBJECT
public:
    // Places the button in titleBand; what is printed is what window shows.
    GuidePrinting(GuideWindow &window, QWidget *titleBand, Session &session);

    void printPreview(Paper::Scope scope);
    // Writes the scope as a PDF to path; false, after telling the user, when it cannot.
    bool savePdf(Paper::Scope scope, const QString &path);
    // Asks for a file (".pdf" added when missing, an existing file replaced
    // only after asking) and writes the scope there.
    void askSavePdf(Paper::Scope scope);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The scope for the family and the node on show; empty, after telling the
    // user, when a page or branch is asked for and no node is chosen.
    std::optional<Paper::Document> documentFor(Paper::Scope scope);

    GuideWindow &m_window;
    Session &m_session;
    QToolButton *cmdPrint = nullptr;
};
