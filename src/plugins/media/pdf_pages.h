#pragma once

#include <QPdfView>

#include <memory>

class QPdfDocument;

//! A PDF document's pages one under the other, fitted to the width.
class PdfPages : public QPdfView
{
    Q_OBJECT
public:
    //! Null when the file at `path` can't be read as PDF.
    static PdfPages *open(const QString &path);
    ~PdfPages() override;

private:
    explicit PdfPages(std::unique_ptr<QPdfDocument> document);

    std::unique_ptr<QPdfDocument> m_document;
};
