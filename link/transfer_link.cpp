/*
 * Routes the transfers through one replaceable pointer that is never null.
 */
#include "link/transfer_link.h"

#include "link/radio_io.h"

namespace {

class MonitorLink : public TransferLink {
  public:
    // Without the leading :: the call would find this member again and recurse.
    int writeData(std::istream &is, int comNo) override { return ::writeData(is, comNo); }
    int readData(std::ostream &os, int comNo) override { return ::readData(os, comNo); }
};

MonitorLink monitorLink;
TransferLink *current = &monitorLink;

}  // namespace

void setTransferLink(TransferLink *link) { current = link ? link : &monitorLink; }

TransferLink &transferLink() { return *current; }
