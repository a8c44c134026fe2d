// The program's link opens with the connection settings of the settings store.

#include "jobs/link_settings.h"
#include "store/settings_store.h"

namespace parvel {

// Only the fields the connection type uses are read.
LinkSettings programLinkSettings() {
    LinkSettings link;
    link.connectionType = settings::connectionType();
    if (link.connectionType == 0 || link.connectionType == 1)
        link.comPort = settings::comPort();
    if (link.connectionType == 1) {
        link.baudRate = settings::baudRate();
        link.linkAddress = settings::linkAddress();
    }
    if (link.connectionType == 2) {
        link.addressSet = settings::addressSet() == 1;
        if (link.addressSet)
            link.networkAddress = settings::networkAddress();
    }
    return link;
}

} // namespace parvel
