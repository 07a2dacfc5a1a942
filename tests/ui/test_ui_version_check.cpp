// The version request against a small HTTP server on 127.0.0.1. The request blocks the calling
// thread, so the server runs on a thread of its own.
#include "app/ui/version_check_client.h"
#include "app/version_check.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the server does with the one request it is sent.
struct Behaviour {
    // Answer reads the request and sends `answer`. Close_At_Once aborts at once without reading.
    // Never_Answer reads the request and then keeps the socket open without replying.
    enum Kind { Answer, Close_At_Once, Never_Answer } kind = Answer;
    QByteArray answer;
};

// The client's request blocks, so the server loop runs on this thread. It serves one connection
// after another until the destructor sets stop_; the 20 ms poll lets it notice the flag.
class Http_Stub : public QThread {
public:
    explicit Http_Stub(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
        start();
        // Blocks until run has a port, so Port() is valid as soon as the constructor returns.
        ready_.acquire();
    }
    ~Http_Stub() override {
        stop_ = true;
        wait();
    }

    quint16 Port() const { return port_; }

    QByteArray Request() const {
        const std::lock_guard guard(lock_);
        return request_;
    }

protected:
    void run() override {
        // The server is created inside run so that it belongs to the stub's own thread. Port 0
        // lets the system pick a free port.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        ready_.release();
        // Sockets kept for Never_Answer stay open until run returns. The client therefore sees no
        // close and has to rely on its time limit.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        while (!stop_) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            if (behaviour_.kind == Behaviour::Close_At_Once) {
                client->abort();
                continue;
            }
            Read_Request(*client);
            if (behaviour_.kind == Behaviour::Never_Answer) {
                held.push_back(std::move(client));
                continue;
            }
            client->write(behaviour_.answer);
            // Flushes the answer before disconnecting; the wait for disconnection only happens if
            // the socket is still connected.
            client->waitForBytesWritten(1000);
            client->disconnectFromHost();
            if (client->state() != QAbstractSocket::UnconnectedState)
                client->waitForDisconnected(1000);
        }
    }

private:
    // Reads until the blank line that ends the headers, or until a second passes with nothing new.
    // The request is stored under the lock because Request() is called from the test thread.
    void Read_Request(QTcpSocket& client) {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && client.waitForReadyRead(1000))
            request += client.readAll();
        const std::lock_guard guard(lock_);
        request_ = request;
    }

    Behaviour behaviour_;
    QSemaphore ready_;
    std::atomic<bool> stop_ = false;
    std::atomic<quint16> port_ = 0;
    // mutable so that the const Request() can lock it.
    mutable std::mutex lock_;
    QByteArray request_;
};

// The version service's own address, moved to the stub's port on 127.0.0.1.
QString Local_Service_Address(quint16 port) {
    QUrl url(QString::fromStdString(zr9::Version_Service_Address()));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    return url.toString();
}

QByteArray Ok_Answer(const QByteArray& body) {
    // An HTTP/1.0 answer with no Content-Length, so the body runs until the server closes the
    // connection.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

} // namespace

class Version_Check_Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Loads the real fetch module before any test; the no-module test points elsewhere and
        // then restores this path.
        zr9::ui::Use_Version_Fetch_Module(QStringLiteral(ZR9_VERSION_FETCH_MODULE));
    }

    // The network code is loaded on the first check; where it cannot be, the program still
    // runs and the check finds no newer version.
    void Without_Its_Module_The_Check_Finds_No_Newer_Version() {
        Http_Stub server({Behaviour::Answer, Ok_Answer("VER. 1.002")});
        zr9::ui::Use_Version_Fetch_Module(QStringLiteral("no/such/module"));
        const bool newer = zr9::ui::Check_Version(Local_Service_Address(server.Port()), 3000ms);
        zr9::ui::Use_Version_Fetch_Module(QStringLiteral(ZR9_VERSION_FETCH_MODULE));
        QVERIFY(!newer);
        // Restoring the module and asking the same stub again proves that the first result came
        // from the missing module, not from the server.
        QVERIFY(zr9::ui::Check_Version(Local_Service_Address(server.Port()), 3000ms));
    }

    // Only a 200 answer whose body reads as a higher version counts as newer. A Content-Length of
    // 50 with a body of only 10 bytes must read as no newer version.
    void Answers_Read_As_Newer_Only_From_A_Good_Answer_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("newer");
        const int answer = Behaviour::Answer;
        QTest::newRow("newer") << answer << Ok_Answer("VER. 1.002") << true;
        QTest::newRow("same") << answer << Ok_Answer("VER. 1.000") << false;
        QTest::newRow("none") << answer << Ok_Answer("VER. 0.000") << false;
        QTest::newRow("blanks and line end") << answer << Ok_Answer("  VER. 1.002\r\n") << true;
        QTest::newRow("HTTP/1.1 with length")
            << answer << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.002")
            << true;
        QTest::newRow("cut short of its length")
            << answer << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nVER. 1.002")
            << false;
        QTest::newRow("not found")
            << answer << QByteArray("HTTP/1.0 404 Not Found\r\n\r\nVER. 1.002") << false;
        QTest::newRow("server error")
            << answer << QByteArray("HTTP/1.0 500 Internal Server Error\r\n\r\nVER. 1.002")
            << false;
        QTest::newRow("redirect") << answer
                                  << QByteArray(
                                         "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nVER. 1.002")
                                  << false;
        QTest::newRow("not HTTP") << answer << QByteArray("VER. 1.002\r\n") << false;
        QTest::newRow("empty answer") << answer << QByteArray() << false;
        QTest::newRow("closed at once") << int(Behaviour::Close_At_Once) << QByteArray() << false;
    }
    void Answers_Read_As_Newer_Only_From_A_Good_Answer() {
        QFETCH(int, kind);
        QFETCH(QByteArray, answer);
        QFETCH(bool, newer);
        // The kind travels through the data table as an int and is cast back here.
        Http_Stub server({static_cast<Behaviour::Kind>(kind), answer});
        QCOMPARE(zr9::ui::Check_Version(Local_Service_Address(server.Port()), 3000ms), newer);
    }

    void The_Request_Is_An_HTTP_1_0_Get_For_The_Version_Service() {
        Http_Stub server({Behaviour::Answer, Ok_Answer("VER. 1.002")});
        QVERIFY(zr9::ui::Check_Version(Local_Service_Address(server.Port()), 3000ms));
        // Splitting on '\n' leaves the '\r' at the end of each line. The request line is trimmed
        // for that reason, and the Host line is compared with its '\r'.
        const QList<QByteArray> lines = server.Request().split('\n');
        QCOMPARE(lines.first().trimmed(),
                 QByteArray("GET /home/download/GetversionSW.asp?nomesw=SWZR9 HTTP/1.0"));
        QVERIFY(lines.contains("Host: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r"));
    }

    void A_Server_That_Never_Answers_Costs_No_More_Than_The_Time_Limit() {
        Http_Stub server({Behaviour::Never_Answer, {}});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!zr9::ui::Check_Version(Local_Service_Address(server.Port()), 300ms));
        // The 2000 ms bound leaves room over the 300 ms limit; on failure the message shows the
        // time that passed.
        QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()).constData());
        QVERIFY(server.Request().startsWith("GET "));
    }

    void No_Server_And_Bad_Addresses_Read_As_No_Newer_Version() {
        quint16 closed_port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            // The probe is destroyed at the end of this block, closing the port, so nothing
            // listens on closed_port for the check that follows.
            closed_port = probe.serverPort();
        }
        QVERIFY(!zr9::ui::Check_Version(Local_Service_Address(closed_port), 1000ms));
        // A scheme other than http and a text that is no address at all both read as no newer
        // version.
        QVERIFY(!zr9::ui::Check_Version(QStringLiteral("ftp://127.0.0.1/x"), 300ms));
        QVERIFY(!zr9::ui::Check_Version(QStringLiteral("not an address at all"), 300ms));
    }
};

QTEST_MAIN(Version_Check_Test)
#include "test_ui_version_check.moc"
