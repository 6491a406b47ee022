#include "testdb.h"

#include <QtTest>

class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void templateCopies()
    {
        const testdb::Params p = testdb::fresh(QStringLiteral("tst_schema"));
        QCOMPARE(testdb::value(p, QStringLiteral("select current_user")), QStringLiteral("Vestu"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
