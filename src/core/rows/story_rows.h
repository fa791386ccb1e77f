#pragma once

#include "core/rows/file_rows.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <iterator>

//! One story of a project.
struct StoryRow
{
    QString id;    //!< the story file's id
    QString name;  //!< the story file's name
    QString title; //!< read from the newest version; may be empty
    StoryMeta meta{};

    friend bool operator==(const StoryRow &, const StoryRow &) = default;
};

//! Some rows of one list of stories, in an order of their own, read as a list of them.
//! They share that list instead of copying its rows, so the groups of one story list
//! (epics, releases) cost a position per story.
class StoryRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = StoryRow;
        using difference_type = qsizetype;
        using pointer = const StoryRow *;
        using reference = const StoryRow &;

        const_iterator() = default;
        const_iterator(const StoryRow *rows, const qsizetype *at) : m_rows(rows), m_at(at) {}

        reference operator*() const { return m_rows[*m_at]; }
        pointer operator->() const { return &m_rows[*m_at]; }
        reference operator[](difference_type n) const { return m_rows[m_at[n]]; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { return {m_rows, m_at++}; }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { return {m_rows, m_at--}; }
        const_iterator &operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_at <=> b.m_at; }

    private:
        const StoryRow *m_rows = nullptr;
        const qsizetype *m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = StoryRow;
    using size_type = qsizetype;
    using const_reference = const StoryRow &;

    StoryRows() = default;
    //! All of \a rows, in their order.
    StoryRows(QList<StoryRow> rows);
    StoryRows(std::initializer_list<StoryRow> rows);
    //! The rows of \a list at \a positions, in that order.
    StoryRows(QList<StoryRow> list, QList<qsizetype> positions);

    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    const StoryRow &at(qsizetype i) const { return m_list.at(m_positions.at(i)); }
    const StoryRow &operator[](qsizetype i) const { return at(i); }
    const StoryRow &constFirst() const { return at(0); }
    const StoryRow &constLast() const { return at(size() - 1); }
    const_iterator begin() const { return {m_list.constData(), m_positions.constData()}; }
    const_iterator end() const { return begin() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    //! Where each row stands in the list it shares.
    const QList<qsizetype> &positions() const { return m_positions; }

    //! Adds a copy of \a story at the end.
    void append(const StoryRow &story);

    friend bool operator==(const StoryRows &a, const StoryRows &b);

private:
    QList<StoryRow> m_list;
    QList<qsizetype> m_positions;
};
