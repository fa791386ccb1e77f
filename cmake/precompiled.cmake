# Precompiled headers: the standard, Qt and QCoro headers most files include, one per layer,
# compiled once and reused by every target of that layer.
set(VANTOLY_PCH_CORE
    <algorithm> <functional> <memory> <optional> <utility>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
    <QCoro/QCoroTask>)
set(VANTOLY_PCH_WIDGETS ${VANTOLY_PCH_CORE}
    <QApplication> <QColor> <QEvent> <QFont> <QHBoxLayout> <QLabel> <QMenu> <QPainter> <QPainterPath>
    <QScrollArea> <QScrollBar> <QVBoxLayout> <QWidget>)
# Test programs are executables, built without position-independent code: they have one of
# their own, with Qt Test.
set(VANTOLY_PCH_TESTS ${VANTOLY_PCH_WIDGETS} <QSignalSpy> <QTest>)

# Each layer's header is compiled by an owner of its own: GCC uses a precompiled header only
# where every macro defined for it is defined alike, so the owner carries the fewest (no export
# macro, only its Qt modules') and its position-independence matches its users'.
foreach(layer CORE WIDGETS TESTS)
    add_library(vantoly_pch_${layer} OBJECT ${CMAKE_CURRENT_LIST_DIR}/precompiled.cpp)
    target_precompile_headers(vantoly_pch_${layer} PRIVATE ${VANTOLY_PCH_${layer}})
    set_target_properties(vantoly_pch_${layer} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ${BUILD_SHARED_LIBS})
endforeach()
target_link_libraries(vantoly_pch_CORE PRIVATE Qt6::Core QCoro6::Core)
target_link_libraries(vantoly_pch_WIDGETS PRIVATE Qt6::Widgets QCoro6::Core)
# Qt Test without the source and build folders Qt defines for each program apart, which would
# make the header unusable for all but one: no test finds its data by them (VANTOLY_TEST_DATA).
add_library(vantoly_qt_test INTERFACE)
target_link_libraries(vantoly_qt_test INTERFACE $<LINK_ONLY:Qt6::Test>)
target_include_directories(vantoly_qt_test SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(vantoly_qt_test INTERFACE QT_TESTLIB_LIB)
target_link_libraries(vantoly_pch_TESTS PRIVATE vantoly_qt_test Qt6::Network Qt6::Widgets QCoro6::Core)
set_target_properties(vantoly_pch_TESTS PROPERTIES POSITION_INDEPENDENT_CODE OFF)

# vantoly_precompile(<target> CORE|WIDGETS|TESTS)
function(vantoly_precompile target layer)
    # The fuzzing build instruments some libraries apart, so there each has its own.
    if(VANTOLY_FUZZ)
        target_precompile_headers(${target} PRIVATE ${VANTOLY_PCH_${layer}})
    else()
        target_precompile_headers(${target} REUSE_FROM vantoly_pch_${layer})
    endif()
endfunction()

# ccache serves files built on a precompiled header only with this sloppiness.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
