#pragma once

#include "windows/Session.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class PictureButton;
class SearchBar;
class TopBar;
class CodeEditor;
struct Family;
class PhoneBookWindow;
class RegisterWindow;
class GuideWindow;

struct MainWindowOptions {
    QString programFolder;  // where price.mdb lives; the executable's folder when empty
    QDate today;            // the date the start-up compares with; today when null
    int guideDelayMs = 300; // from the start until the guide shows itself
};

// The program's main window (frm01Main): the fixed-size frame that holds every
// other window, its top bar of opening buttons and the search, and its bottom
// bar with the maker's banner.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowOptions options = {});
    ~MainWindow() override;

    static constexpr auto MakerWebAddress = "https://www.vantiro.co.il/";

    // Asks the desktop to open url; true when it accepted.
    bool ExecuteLink(const QString &url);

    // True when the start-up read the data file and the codes without error.
    bool startupSucceeded() const { return m_startupSucceeded; }
    const QString &programFolder() const { return m_session.programFolder; }
    // What the windows share: the open data, the codes, the family on show.
    Session &session() { return m_session; }

    // The open child window of the register / phone book / code editor group, if any.
    QMdiSubWindow *openGroupWindow() const;
    ::RegisterWindow *registerWindow() const;
    ::PhoneBookWindow *phoneBook() const;
    CodeEditor *codeEditor() const;
    // The guide window once it has been opened; it stays loaded from then on.
    GuideWindow *guide() const;

    // Loads the guide window unseen and fills its reference tables, once, after
    // a start-up that read the data file; the start-up calls it right after the
    // window's first paint, and the guide button before it shows the guide.
    void loadReferenceTables();
    bool referenceTablesFilled() const { return m_tablesFilled; }

    // Start-up fills these reference tables of the loaded guide window once.
    void FillLetterTable();
    void FillProgButtons();
    void FillTklali();

    // The top bar, and its buttons.
    TopBar *topBar() const { return m_topBar; }
    QWidget *Picture1 = nullptr;
    PictureButton *cmdPhoneB = nullptr;
    PictureButton *cmdList = nullptr;
    PictureButton *cmdCodes = nullptr;
    PictureButton *cmdTDA = nullptr;
    PictureButton *cmdExit = nullptr;
    QTimer *Timer1 = nullptr;
    QMdiArea *mdiArea = nullptr;
    QWidget *Picture3 = nullptr;
    QWidget *Line1 = nullptr;
    QLabel *lblLogo = nullptr;
    QLabel *lblZerakon = nullptr;
    QLabel *imgHand = nullptr;

public slots:
    void cmdTDA_Click();
    void cmdList_Click();
    void cmdPhoneB_Click();
    void cmdCodes_Click();
    void Timer1_Timer();
    // Puts the focus in the search field, its text chosen (Ctrl+F, "/").
    void focusSearch();

public:
    // The search field, its list and the entries it finds.
    SearchBar *searchBar() const { return m_search; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The windows of which at most one is open at a time.
    enum GroupWindow { RegisterWindow, PhoneBookWindow, CodeEditorWindow, GroupWindowCount };

    // Puts the focus where the opened window's work begins.
    void focusOpened(GroupWindow kind);
    void buildTopBar();
    void buildBottomBar();
    void buildSearch();
    // Shows what the search found.
    void showTopic(const Family *family, const QString &topic, const Search::Query &query);
    void showEntry(Search::Group group, EntryId id);
    void runStartup(const QDate &today);
    bool loadData();
    // Others changed the shared data, or the connection to it was lost or came back.
    void storeChanged(int changes);
    void setTitle(const QString &title);

    QMdiSubWindow *showInArea(QWidget *window);
    QMdiSubWindow *addToArea(QWidget *window);
    // Loads the guide window, unseen, unless it is loaded already.
    void loadGuide();
    void closeGroupWindowsExcept(GroupWindow keep);
    // Escape in a window of the group: closes it, as choosing another window
    // does, after a question when typed codes would be lost.
    void closeGroupWindow(GroupWindow kind);
    // Shows one window of the group (loading it when it is not open) and closes the others.
    void showGroupWindow(GroupWindow kind, const QString &title, const std::function<QWidget *()> &make);

    Session m_session;
    bool m_startupSucceeded = false;
    bool m_tablesFilled = false;
    std::array<QPointer<QMdiSubWindow>, GroupWindowCount> m_group;
    QPointer<QMdiSubWindow> m_guide;
    SearchBar *m_search = nullptr;
    TopBar *m_topBar = nullptr;
};
