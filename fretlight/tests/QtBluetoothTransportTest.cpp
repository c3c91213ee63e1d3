// The real Bluetooth LE central on a machine without an adapter (as the test machines are): the
// link must report it at once, from the first turn of the event loop, and the status must say so
// instead of "Starting...". Where an adapter exists the test is skipped.

#include "fretlight/bluetooth/QtBluetoothTransport.h"
#include "fretlight/LeDiscovery.h"
#include "platform/ManualMainQueue.h"

#include <QBluetoothLocalDevice>
#include <QtTest>

using namespace veltano;

class QtBluetoothTransportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAnAdapterTheStatusSaysSoAtOnce() {
        if (!QBluetoothLocalDevice::allDevices().isEmpty()) {
            QSKIP("this machine has a Bluetooth adapter");
        }
        QtBluetoothTransport transport;
        ManualClock clock;
        ManualMainQueue fretlightQueue(clock);
        bool enabled = true;
        std::vector<std::string> statuses;
        std::string failure;
        FretlightLinkState state;
        state.enabled = [&] { return enabled; };
        state.setEnabled = [&](bool on) { enabled = on; };
        state.status = [&] {
            return statuses.empty() ? std::string("Not Connected.") : statuses.back();
        };
        state.setStatus = [&](const std::string& s) { statuses.push_back(s); };
        state.setFailure = [&](const std::string& s) { failure = s; };
        LeDiscovery discovery(transport, fretlightQueue, clock, state);
        discovery.discoverPeripherals();
        QCOMPARE(statuses, std::vector<std::string>{"Starting..."});
        // One turn of the event loop: no scan is tried, no timeout waited for.
        QCoreApplication::processEvents();
        QCOMPARE(QString::fromStdString(failure), QStringLiteral("No Bluetooth adapter found."));
        QVERIFY(!enabled);
        QVERIFY(!discovery.centralExists());
        // Writing without a connection sends nothing and says so.
        QVERIFY(!transport.writeWithoutResponse("AA:BB", "S", "C", {1, 2, 3}));
    }
};

QTEST_MAIN(QtBluetoothTransportTest)
#include "QtBluetoothTransportTest.moc"
