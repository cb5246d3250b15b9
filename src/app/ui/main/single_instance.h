#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The single-instance guard: a local socket that only the running user can reach. The first
// instance listens on it; a later one sends it "activate" and ends.
class TOnlyOpenOnce : public QObject {
    Q_OBJECT
  public:
    // `socketPath` is a full path (see SocketPathFor).
    explicit TOnlyOpenOnce(QString socketPath, QObject* parent = nullptr);
    ~TOnlyOpenOnce() override;

    // True when this is the only instance (it now listens); false when another instance
    // runs and has been asked to come forward.
    bool Loaded();

    // The socket of the guard named `uniqueString` for a program folder.
    static QString SocketPathFor(const QString& appFolder, const QString& uniqueString);

  signals:
    void ActivationRequested();

  private:
    void Accept();

    QString path_;
    QLocalServer* server_ = nullptr;
};
