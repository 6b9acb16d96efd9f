#ifndef LINK_TRANSFER_LINK_H
#define LINK_TRANSFER_LINK_H

// The two whole transfers, the dump and the download, as the image's
// transfer code reaches them: through this small interface, so that a test
// can put a radio of its own in the place of the link, as it does with the
// console and the clock. Until something else is installed, the transfers
// are the monitor link's readData and writeData.

#include <iosfwd>

class TransferLink {
  public:
    virtual ~TransferLink() = default;
    // As writeData and readData of the monitor link: 0 on success,
    // non-zero when the link cannot be established.
    virtual int writeData(std::istream &is, int comNo) = 0;
    virtual int readData(std::ostream &os, int comNo) = 0;
};

// Installs a link (nullptr brings back the monitor link). The caller keeps
// ownership.
void setTransferLink(TransferLink *link);
TransferLink &transferLink();

#endif
