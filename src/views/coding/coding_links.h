#pragma once

#include <QString>
#include <QUrl>

//! The addresses the coding views hand stories to, and the e-mail Vantoly co-authors
//! commits with: settings of the bundle configuration. An empty one disables its use.
struct CodingLinks
{
    QUrl web;      //!< the outside tool's web page for code sessions
    QUrl terminal; //!< its terminal deep link
    QString commitEmail;

    //! CodeToolWeb, CodeToolTerminal and CommitEmail of the bundle configuration.
    static CodingLinks fromConfig();
};
