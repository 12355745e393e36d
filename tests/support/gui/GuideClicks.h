#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Drives the guide window as a user does: buttons clicked by name, tree nodes
// clicked by their text.

// The first node of the tree with this text, or null.
inline QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text)
            return *it;
    }
    return nullptr;
}

// Opens the node's section, scrolls to it and clicks its text.
inline void clickNode(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *item = findNode(tree, text);
    QVERIFY2(item, qPrintable(text));
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QVERIFY2(!rect.isEmpty(), qPrintable(text));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// Clicks the button of window with this object name.
inline void clickButton(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}
