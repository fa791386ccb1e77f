#include "plugins/media/pdf_pages.h"

#include <QPdfDocument>

PdfPages *PdfPages::open(const QString &path)
{
    auto document = std::make_unique<QPdfDocument>();
    if (document->load(path) != QPdfDocument::Error::None)
        return nullptr;
    return new PdfPages(std::move(document));
}

PdfPages::PdfPages(std::unique_ptr<QPdfDocument> document)
    : m_document(std::move(document))
{
    setDocument(m_document.get());
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

PdfPages::~PdfPages()
{
    // The view lets go first: a document closing under a view that is half taken
    // down signals into it.
    setDocument(nullptr);
}
