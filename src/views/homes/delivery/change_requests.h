#pragma once

#include "core/homes/delivery_documents.h"
#include "views/homes/delivery/delivery_panel.h"

namespace Homes::Delivery {

//! "Change requests": the project's change-request documents, highest name first, each
//! with its key, title, impact and requester (or the day it was updated), and whether
//! it is implemented (approved) or still a draft, built while near the view. A row opens
//! its document.
class ChangeRequests : public Block
{
    Q_OBJECT
public:
    explicit ChangeRequests(const Context &context, QWidget *parent = nullptr);

protected:
    QWidget *build() override;

private:
    QWidget *requestRow(const Homes::ChangeRequest &request);
};

} // namespace Homes::Delivery
