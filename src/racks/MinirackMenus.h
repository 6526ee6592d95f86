// The main frame's miniracks: the list of their names read from index.miniracks, the File
// menu's three submenus rebuilt from it each time the menu opens, the windows their items open,
// and the creation of a new minirack.
#pragma once

#include "racks/RackWindow.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;

namespace reelhouse {

class MinirackMenus : public QObject {
    Q_OBJECT
public:
    static const QString kNoMiniracksItem;

    // The submenus of register, unregister and choose mode, and the data folder (native); the
    // environment is asked for each time a window opens.
    MinirackMenus(QMenu& registerMenu, QMenu& unregisterMenu, QMenu& chooseMenu,
                  const QString& dataFolder, std::function<RackEnvironment()> environment,
                  QWidget* parent);

    const QStringList& names() const { return names_; }
    // Reads index.miniracks into the names (none when it does not open; a read error is told).
    void ReadMinirackList();
    // One item per name in each submenu, or the single explanatory item.
    void Rebuild();
    // "ミニラックの新規作成".
    void CreateMinirack();
    // The window of the n-th name (from 0) in a mode.
    void OpenMinirack(int n, RackMode mode);

private:
    void Fill(QMenu& menu, RackMode mode);

    QMenu& registerMenu_;
    QMenu& unregisterMenu_;
    QMenu& chooseMenu_;
    QString dataFolder_;
    std::function<RackEnvironment()> environment_;
    QWidget* parent_;
    QStringList names_;
};

} // namespace reelhouse
