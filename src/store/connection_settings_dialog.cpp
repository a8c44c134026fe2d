/*
 * Builds dialog 410 in Qt, loads the stored connection settings into it and writes them back on
 * save. Each control's object name is its numeric id, and applyEnableRule finds the ten switched
 * controls by that name. The radio group's button ids 0 to 2 are the connection types, so a radio
 * click hands the type straight to applyEnableRule. save first checks the Ethernet address and
 * keeps the dialog open on a problem. Otherwise it stores every field, including those of the
 * types not chosen, reports any failed write and closes with 1. Text moves between the store's
 * CP1250 and Qt's UTF-8 through fromCp and toCp.
 */
#include "store/connection_settings_dialog.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "store/connection_rules.h"
#include "store/port_scan.h"
#include "store/settings_store.h"
#include "widgets/window_helpers_ui.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace parvel {

using namespace connection_settings;

namespace {

// The decimal id as text, e.g. 1049 becomes "1049"; findChild in applyEnableRule looks controls up
// by this text.
QString idName(int id) {
    return QString::number(id);
}

QString fromCp(const std::string& text) {
    return QString::fromStdString(cp1250ToUtf8(text));
}

std::string toCp(const QString& text) {
    return utf8ToCp1250(text.toStdString());
}

// Returns the same pointer, so a control can be created and named in one expression.
template <class W> W* named(W* widget, int id) {
    widget->setObjectName(idName(id));
    return widget;
}

} // namespace

ConnectionSettingsDialog::ConnectionSettingsDialog(QWidget* owner)
    : QDialog(owner), types_(new QButtonGroup(this)) {
    setObjectName(idName(kResource));
    setWindowTitle(QStringLiteral("Nastavenie komunikácie"));
    SetWindowIcons(this, kIconLarge, kIconSmall);
    PrefixTitleBlank(this);

    auto* typeGroup = new QGroupBox(QStringLiteral(" Typ pripojenia FP "), this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    const std::pair<int, const char*> radios[] = {
        {kRadioUsb, "USB"}, {kRadioRs232, "RS232"}, {kRadioEthernet, "Ethernet (LAN)"}};
    // Each button id is the index into radios: USB 0, RS232 1, Ethernet 2, the same numbering as
    // enabledFor and settings::connectionType.
    for (int type = 0; type < 3; ++type) {
        auto* radio = named(new QRadioButton(QString::fromUtf8(radios[type].second), typeGroup),
                            radios[type].first);
        types_->addButton(radio, type);
        typeLayout->addWidget(radio);
    }
    // idClicked passes the clicked button's id, which is the connection type itself.
    connect(types_, &QButtonGroup::idClicked, this, &ConnectionSettingsDialog::applyEnableRule);

    auto* serialGroup =
        named(new QGroupBox(QStringLiteral(" Nastavenie pripojenia cez USB / RS232 "), this),
              kSerialGroup);
    auto* serialLayout = new QFormLayout(serialGroup);
    ports_ = named(new QComboBox(serialGroup), kPortList);
    speeds_ = named(new QComboBox(serialGroup), kSpeedList);
    linkAddress_ = named(new QLineEdit(serialGroup), kLinkAddress);
    // Three digits only, so at most 999 can be typed; the value is clamped to 2–250 when the field
    // is left.
    linkAddress_->setMaxLength(3);
    linkAddress_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), linkAddress_));
    // Routes the field's events through eventFilter, where the clamp on focus-out happens.
    linkAddress_->installEventFilter(this);
    serialLayout->addRow(named(new QLabel(QStringLiteral("Port"), serialGroup), kPortLabel),
                         ports_);
    portHint_ = new QLabel(serialGroup);
    portHint_->setObjectName(QStringLiteral("portAccessHint"));
    portHint_->setWordWrap(true);
    // Group names and port text are shown literally, never read as rich text.
    portHint_->setTextFormat(Qt::PlainText);
    portHint_->hide();
    serialLayout->addRow(portHint_);
    serialLayout->addRow(named(new QLabel(QStringLiteral("Rýchlosť"), serialGroup), kSpeedLabel),
                         speeds_);
    serialLayout->addRow(named(new QLabel(QStringLiteral("Link.adr."), serialGroup), kLinkLabel),
                         linkAddress_);

    auto* ethernetGroup =
        named(new QGroupBox(QStringLiteral(" Nastavenie pripojenia cez Ethernet "), this),
              kEthernetGroup);
    auto* ethernetLayout = new QFormLayout(ethernetGroup);
    address_ = named(new QLineEdit(ethernetGroup), kAddress);
    address_->setMaxLength(kAddressLimit);
    ethernetLayout->addRow(
        named(new QLabel(QStringLiteral("Adresa FP"), ethernetGroup), kAddressLabel), address_);

    auto* saveButton = named(new QPushButton(QStringLiteral("&Uložiť"), this), kSaveButton);
    auto* discardButton =
        named(new QPushButton(QStringLiteral("&Zahodiť zmeny"), this), kDiscardButton);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &ConnectionSettingsDialog::save);
    // Discarding also ends with 1. Closing from the title bar goes through QDialog's reject and
    // gives 0.
    connect(discardButton, &QPushButton::clicked, this, [this] { done(1); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(discardButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeGroup);
    layout->addWidget(serialGroup);
    layout->addWidget(ethernetGroup);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    const int type = settings::connectionType();
    // A stored type outside 0–2 has no button, so no radio is checked. applyEnableRule then
    // disables all ten controls, and a save stores checkedId's -1.
    if (QAbstractButton* radio = types_->button(type)) {
        radio->setChecked(true);
    }
    applyEnableRule(type);

    for (int speed : kSpeeds) {
        speeds_->addItem(QString::number(speed), speed);
    }
    const int speedIndex = speeds_->findData(settings::baudRate());
    // A stored rate not in kSpeeds falls back to the first entry, 9600.
    speeds_->setCurrentIndex(speedIndex >= 0 ? speedIndex : 0);

    fillPortList();

    address_->setText(fromCp(settings::networkAddress()));
    linkAddress_->setText(QString::number(settings::linkAddress()));
}

// An id with no matching child is skipped.
void ConnectionSettingsDialog::applyEnableRule(int connectionType) {
    for (int control : kSwitchedControls) {
        if (auto* widget = findChild<QWidget*>(idName(control))) {
            widget->setEnabled(enabledFor(connectionType, control));
        }
    }
}

// Rescans COM1 to COM255 each time. If the stored port is no longer found, selected stays -1 and
// nothing is selected, so a save then stores -1 as the port.
void ConnectionSettingsDialog::fillPortList() {
    ports_->clear();
    const int stored = settings::comPort();
    int selected = -1;
    const std::vector<ComPortEntry> found = findComPorts(kLastComPort);
    for (const ComPortEntry& port : found) {
        if (port.number == stored) {
            // count() before addItem is the index that the port is about to get.
            selected = ports_->count();
        }
        ports_->addItem(fromCp(portEntryText(port)));
        // On this system a COM number stands for a device file; say which.
        ports_->setItemData(ports_->count() - 1, QString::fromLocal8Bit(port.device.c_str()),
                            Qt::ToolTipRole);
    }
    // A combo box selects its first entry by itself; only the stored port may be.
    ports_->setCurrentIndex(selected);
    // The hint is empty when every listed port can be opened; the label is hidden then.
    const std::string hint = portAccessHint(found);
    portHint_->setText(fromCp(hint));
    portHint_->setVisible(!hint.empty());
}

// Returns the base class's verdict, so the focus-out still reaches the field after the clamp.
bool ConnectionSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == linkAddress_ && event->type() == QEvent::FocusOut) {
        clampLinkAddressField();
    }
    return QDialog::eventFilter(watched, event);
}

// An empty field reads as 0 and becomes 2, and "999" becomes 250.
void ConnectionSettingsDialog::clampLinkAddressField() {
    const long value = clampLinkAddress(leadingNumber(linkAddress_->text().toStdString()));
    linkAddress_->setText(QString::number(value));
}

void ConnectionSettingsDialog::save() {
    const int type = types_->checkedId(); // -1 when no radio is checked
    // An address the link could never open is refused before anything is
    // stored; the dialog stays open for the correction.
    if (type == 2) {
        // The check runs on the CP1250 bytes, the same ones that would be stored and quoted in the
        // message.
        const std::string typed = toCp(address_->text());
        if (const AddressProblem problem = checkPrinterAddress(typed);
            problem != AddressProblem::None) {
            ShowMessage(this, cpText("Chyba"), addressProblemText(problem, typed).c_str(),
                        kAddressRefused, kMbIconWarning);
            address_->setFocus();
            address_->selectAll();
            return;
        }
    }
    bool ok = true;
    // The setter is called before ok is tested, so every setting is still written after an earlier
    // one failed.
    ok = settings::setConnectionType(type) && ok;

    const int speedIndex = speeds_->currentIndex();
    // The item data holds the rate as an int.
    ok = settings::setBaudRate(speedIndex >= 0 ? speeds_->itemData(speedIndex).toInt() : -1) && ok;

    if (ports_->currentIndex() < 0) {
        ok = settings::setComPort(-1) && ok;
    } else if (const auto port = comNumberOfEntry(ports_->currentText().toStdString())) {
        if (*port >= 1 && *port <= kLastComPort) {
            ok = settings::setComPort(static_cast<int>(*port)) && ok;
        } else {
            ok = false;
        }
    }

    std::string address = toCp(address_->text());
    // CP1250 is one byte per character, so this keeps the first 128 characters.
    address.resize(std::min<std::size_t>(address.size(), kAddressLimit));
    ok = settings::setNetworkAddress(address.c_str()) && ok;

    // The field is clamped when it loses the focus; a save reached from the
    // keyboard may come first, so clamp here as well rather than store the low
    // byte of a number out of range.
    clampLinkAddressField();
    // After the clamp the field holds 2 to 250.
    ok = settings::setLinkAddress(
             static_cast<int>(leadingNumber(linkAddress_->text().toStdString()))) &&
         ok;

    // The failure is reported, but the dialog still closes with 1 below.
    if (!ok) {
        ShowMessage(this, cpText("Chyba"), cpText("Nepodarilo sa uložiť nastavenia!"), kSaveFailed,
                    kMbIconWarning);
    }
    done(1);
}

// The factory gives launchDialog a new dialog for the given parent; 3007 is the code passed to it
// for a failed creation.
int openConnectionSettings(QWidget* owner) {
    return launchDialog(owner, kCreateFailed, [](QWidget* parent) {
        return std::make_unique<ConnectionSettingsDialog>(parent);
    });
}

// The opaque WindowHandle is cast back to QWidget*, so a caller must pass a widget pointer or
// null.
void installConnectionSettingsLauncher() {
    setSettingsDialogLauncher(
        [](WindowHandle owner) { return openConnectionSettings(static_cast<QWidget*>(owner)); });
}

} // namespace parvel
