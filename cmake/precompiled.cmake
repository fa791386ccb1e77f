# Precompiled headers for the libraries: the standard, Qt and QCoro headers most of their
# files include. Test programs are one file each and differ in definitions, so they go without.
set(VANTOLY_PCH_CORE
    <algorithm> <functional> <memory> <optional> <utility>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
    <QCoro/QCoroTask>)
set(VANTOLY_PCH_WIDGETS ${VANTOLY_PCH_CORE}
    <QApplication> <QColor> <QEvent> <QFont> <QHBoxLayout> <QLabel> <QMenu> <QPainter> <QPainterPath>
    <QScrollArea> <QScrollBar> <QVBoxLayout> <QWidget>)

# vantoly_precompile(<target> CORE|WIDGETS)
function(vantoly_precompile target layer)
    target_precompile_headers(${target} PRIVATE ${VANTOLY_PCH_${layer}})
endfunction()

# ccache serves files built on a precompiled header only with this sloppiness.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
