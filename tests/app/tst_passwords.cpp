/*
 * Checks the password rules of the app namespace with table-driven Qt tests. CodificaClave turns
 * each character into one digit, the second digit of its Windows-1252 number times 180, and cuts
 * the result at 50 digits. TieneLetrasYNumeros, SinSeriesNiRepetidos and ClaveValida accept or
 * reject a password, and ClaveCaducada decides expiry from a change date and a number of days.
 * Each *_data slot fills rows that QtTest feeds one at a time to the slot of the same name without
 * the suffix, which fetches the columns by the names given to addColumn.
 */
#include "app/passwords.h"

#include <QTest>

class TstPasswords : public QObject
{
    Q_OBJECT

private slots:
    void codificaClave_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("code");
        // 'a', 'b' and 'c' are 97, 98 and 99; times 180 they give 17460, 17640 and 17820, whose
        // second digits are all 7.
        QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("777");
        QTest::newRow("empty") << QString() << QString();
        // 48*180 = 8640, 49*180 = 8820, 57*180 = 10260, 65*180 = 11700, 90*180 = 16200
        QTest::newRow("digits and capitals") << QStringLiteral("019AZ") << QStringLiteral("68016");
        // one digit per character, also for a blank (32*180 = 5760) and "?" (63*180 = 11340)
        QTest::newRow("blank and question mark") << QStringLiteral(" ?") << QStringLiteral("71");
        // Windows-1252 upper half: "ñ" 241*180 = 43380, "á" 225*180 = 40500, "€" 128*180 = 23040,
        // "Ÿ" 159*180 = 28620, "ÿ" 255*180 = 45900
        QTest::newRow("latin letters") << QStringLiteral("ñá") << QStringLiteral("30");
        // € 23040 gives 3, Ÿ 28620 gives 8 and ÿ 45900 gives 5, so the code page number decides
        // the digit, not the Unicode one.
        QTest::newRow("euro and Y diaeresis") << QStringLiteral("€Ÿÿ") << QStringLiteral("385");
        // Outside the code page: counted as "?" -> "1"; a character beyond 16 bits is one character.
        QTest::newRow("greek") << QStringLiteral("αβ") << QStringLiteral("11");
        // The four UTF-8 bytes between 'a' and 'b' make one character outside 16 bits, counted
        // once as '?' (11340, digit 1), which gives 7, 1, 7.
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x92\xA7" "b") << QStringLiteral("717");
        // C1 control: unassigned 0x81 keeps its number (129*180 = 23220), 0x80 is not in the page.
        QTest::newRow("controls") << (QString(QChar(0x81)) + QChar(0x80)) << QStringLiteral("31");
        // 0 times 180 is 0, which has no second digit; this row fixes that a NUL still gives the
        // single digit 0.
        QTest::newRow("NUL") << QString(QChar(0)) << QStringLiteral("0");
    }

    void codificaClave()
    {
        QFETCH(QString, clave);
        QFETCH(QString, code);
        QCOMPARE(app::CodificaClave(clave), code);
    }

    void codeIsCutToFiftyDigits()
    {
        // Sixty characters, ten repeated six times, so the cut at 50 falls inside a repetition.
        const QString sixty = QStringLiteral("abcdefghij").repeated(6);
        const QString code = app::CodificaClave(sixty);
        QCOMPARE(code.size(), 50);
        // Digits past the fiftieth are dropped, not folded in: the code equals that of the first
        // 50 characters.
        QCOMPARE(code, app::CodificaClave(sixty.left(50)));
        QCOMPARE(app::CodificaClave(QStringLiteral("x").repeated(50)).size(), 50);
        // Shorter passwords are not padded: 49 characters give 49 digits.
        QCOMPARE(app::CodificaClave(QStringLiteral("x").repeated(49)).size(), 49);
    }

    void passwordsThatDifferOnlyInCollidingCharactersShareTheCode()
    {
        // "a" (17460) and "b" (17640) both give 7: the stored codes are equal.
        QCOMPARE(app::CodificaClave(QStringLiteral("clave2026a")), app::CodificaClave(QStringLiteral("clave2026b")));
        // 'A' is 65, and 65*180 = 11700 gives digit 1, so a change of case can still change the
        // code.
        QVERIFY(app::CodificaClave(QStringLiteral("clave2026a")) != app::CodificaClave(QStringLiteral("clave2026A")));
    }

    void everyCodeOfTheCodePage()
    {
        // Where Unicode and the code page agree (ASCII and the Latin-1 upper half), the digit
        // is the second one of the character's number times 180.
        for (int code = 1; code < 256; ++code) {
            // In 0x80-0x9F a QChar's Unicode number differs from the code page's, so the formula
            // below would not hold there; those slots are checked by character further down.
            if (code >= 0x80 && code <= 0x9F)
                continue;
            // For code 65 ('A'): 65*180 = 11700, and mid(1, 1) is "1". For code 1 the product 180
            // still has a second digit, 8.
            QCOMPARE(app::CodificaClave(QString(QChar(code))), QString::number(code * 180).mid(1, 1));
        }
        // The 0x80-0x9F block of the code page holds other characters.
        QCOMPARE(app::ansiCode(U'€'), 0x80);
        QCOMPARE(app::ansiCode(U'‚'), 0x82);
        QCOMPARE(app::ansiCode(U'Š'), 0x8A);
        QCOMPARE(app::ansiCode(U'“'), 0x93);
        QCOMPARE(app::ansiCode(U'—'), 0x97);
        QCOMPARE(app::ansiCode(U'ž'), 0x9E);
        QCOMPARE(app::ansiCode(U'Ÿ'), 0x9F);
        QCOMPARE(app::ansiCode(U'ñ'), 0xF1);
        // Unassigned 0x8D keeps its number; U+0085, whose slot the code page gives to another
        // character, and characters outside the page become '?' (63).
        QCOMPARE(app::ansiCode(char32_t(0x8D)), 0x8D);
        QCOMPARE(app::ansiCode(char32_t(0x85)), int('?'));
        QCOMPARE(app::ansiCode(U'ā'), int('?'));
        QCOMPARE(app::ansiCode(char32_t(0x1F4A7)), int('?'));
    }

    void tieneLetrasYNumeros_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("result");
        // Letter and digit may come in either order and case; only ASCII a-z, A-Z and 0-9 count,
        // as the rows below show.
        QTest::newRow("both") << QStringLiteral("a1") << true;
        QTest::newRow("capital and digit") << QStringLiteral("Z9") << true;
        QTest::newRow("letters only") << QStringLiteral("abcdefgh") << false;
        QTest::newRow("digits only") << QStringLiteral("13572468") << false;
        QTest::newRow("accented letter does not count") << QStringLiteral("áéíóú135") << false;
        QTest::newRow("enye does not count") << QStringLiteral("ñÑ246") << false;
        // Unicode digits such as superscript two or Arabic-Indic three do not count as digits.
        QTest::newRow("superscript is no digit") << QStringLiteral("abc²") << false;
        QTest::newRow("arabic-indic digit is no digit") << (QStringLiteral("abc") + QChar(0x0663)) << false;
        QTest::newRow("symbols") << QStringLiteral("#+=-_!") << false;
    }

    void tieneLetrasYNumeros()
    {
        QFETCH(QString, clave);
        QFETCH(bool, result);
        QCOMPARE(app::TieneLetrasYNumeros(clave), result);
    }

    void sinSeriesNiRepetidos_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("result");
        // Three equal characters pass and four in a row fail, wherever they stand; the comparison
        // is case-sensitive, so "aAaA" passes.
        QTest::newRow("three equal") << QStringLiteral("xaaay") << true;
        QTest::newRow("four equal") << QStringLiteral("xaaaay") << false;
        QTest::newRow("four equal digits at the end") << QStringLiteral("clave1111") << false;
        QTest::newRow("four equal at the start") << QStringLiteral("####z") << false;
        QTest::newRow("case differs") << QStringLiteral("aAaA") << true;
        // Each ascending run of four digits from 0123 to 6789 fails; the run does not wrap from 9
        // to 0, so 7890 passes, and descending runs pass.
        QTest::newRow("series 0123") << QStringLiteral("x0123") << false;
        QTest::newRow("series 1234") << QStringLiteral("ab1234cd") << false;
        QTest::newRow("series 2345") << QStringLiteral("2345") << false;
        QTest::newRow("series 3456") << QStringLiteral("q3456") << false;
        QTest::newRow("series 4567") << QStringLiteral("4567q") << false;
        QTest::newRow("series 5678") << QStringLiteral("a5678") << false;
        QTest::newRow("series 6789") << QStringLiteral("z6789z") << false;
        QTest::newRow("7890 allowed") << QStringLiteral("abc7890") << true;
        QTest::newRow("descending allowed") << QStringLiteral("abc4321") << true;
        QTest::newRow("three in a row allowed") << QStringLiteral("a123b456") << true;
        QTest::newRow("broken series") << QStringLiteral("12a34") << true;
        QTest::newRow("letters in order allowed") << QStringLiteral("abcd") << true;
    }

    void sinSeriesNiRepetidos()
    {
        QFETCH(QString, clave);
        QFETCH(bool, result);
        QCOMPARE(app::SinSeriesNiRepetidos(clave), result);
    }

    void claveValida_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("result");
        // A password passes with at least 8 characters, an ASCII letter and digit, no series or
        // four repeats, and without the user name in its all-lower or all-upper form.
        QTest::newRow("exactly 8") << "pedro" << "agua2026" << true;
        QTest::newRow("7 is too short") << "pedro" << "agua202" << false;
        QTest::newRow("long and good") << "pedro" << "Acueducto2026x" << true;
        // Length counts QString characters: "señal357" is 8, its ñ one character though it takes
        // two bytes in UTF-8.
        QTest::newRow("8 with accents counts characters") << "pedro" << "señal357" << true;
        QTest::newRow("no digit") << "pedro" << "aguaclara" << false;
        QTest::newRow("no ASCII letter") << "pedro" << "ñáé24680" << false;
        QTest::newRow("name in lower case") << "pedro" << "xpedro57" << false;
        QTest::newRow("name in upper case") << "pedro" << "xPEDRO57" << false;
        // The name is looked for only in its lower-case and upper-case forms, so "Pedro" inside
        // the password is missed for user "pedro", and for user "Pedro" its stored form is missed
        // too.
        QTest::newRow("name capitalised is not detected") << "pedro" << "xPedro57" << true;
        QTest::newRow("mixed-case name, its lower case") << "Pedro" << "xpedro57" << false;
        QTest::newRow("mixed-case name, its upper case") << "Pedro" << "xPEDRO57" << false;
        QTest::newRow("mixed-case name as stored") << "Pedro" << "xPedro57" << true;
        QTest::newRow("accented name upper") << "tomás" << "xTOMÁS57" << false;
        // An empty user name is never looked for, so it rejects nothing.
        QTest::newRow("empty user never matches") << "" << "agua2026" << true;
        QTest::newRow("series 1234") << "pedro" << "agua1234x" << false;
        QTest::newRow("series broken") << "pedro" << "agua1243x" << true;
        QTest::newRow("series 7890 allowed") << "pedro" << "agua7890x" << true;
        QTest::newRow("four repeated") << "pedro" << "aguaaaa7" << false;
        QTest::newRow("three repeated") << "pedro" << "aguaaa77" << true;
        QTest::newRow("empty") << "pedro" << "" << false;
    }

    void claveValida()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        QFETCH(bool, result);
        QCOMPARE(app::ClaveValida(usuario, clave), result);
    }

    void claveCaducada_data()
    {
        QTest::addColumn<QDate>("cambio");
        QTest::addColumn<int>("dias");
        QTest::addColumn<QDate>("hoy");
        QTest::addColumn<bool>("result");
        // The password expires once hoy is after cambio plus dias days: with 0 days it holds on
        // the change day and expires the next.
        QTest::newRow("changed today, 0 days") << QDate(2026, 3, 5) << 0 << QDate(2026, 3, 5) << false;
        QTest::newRow("0 days, tomorrow") << QDate(2026, 3, 5) << 0 << QDate(2026, 3, 6) << true;
        // 1 January plus 30 days is 31 January, still valid; 1 February is past it.
        QTest::newRow("30 days, the 31st") << QDate(2026, 1, 1) << 30 << QDate(2026, 1, 31) << false;
        QTest::newRow("30 days, the 32nd day") << QDate(2026, 1, 1) << 30 << QDate(2026, 2, 1) << true;
        // 2028 is a leap year, so 1 February plus 29 days is 1 March.
        QTest::newRow("across a leap day") << QDate(2028, 2, 1) << 29 << QDate(2028, 3, 1) << false;
        QTest::newRow("across a leap day, next") << QDate(2028, 2, 1) << 29 << QDate(2028, 3, 2) << true;
        // 15 December plus 30 days is 14 January, so 15 January is expired.
        QTest::newRow("across the year") << QDate(2026, 12, 15) << 30 << QDate(2027, 1, 15) << true;
        // A date before the change never counts as expired, and an invalid change date always
        // does.
        QTest::newRow("clock before the change") << QDate(2026, 3, 5) << 30 << QDate(2026, 3, 1) << false;
        QTest::newRow("no change date") << QDate() << 30 << QDate(2026, 3, 1) << true;
    }

    void claveCaducada()
    {
        QFETCH(QDate, cambio);
        QFETCH(int, dias);
        QFETCH(QDate, hoy);
        QFETCH(bool, result);
        QCOMPARE(app::ClaveCaducada(cambio, dias, hoy), result);
        // The QVariant overload must agree with the QDate one; an invalid date goes in as a null
        // QVariant typed QDate.
        QCOMPARE(app::ClaveCaducada(cambio.isValid() ? QVariant(cambio) : QVariant(QMetaType::fromType<QDate>()),
                                    QVariant(dias), hoy),
                 result);
    }

    void claveCaducadaOverStoredNulls()
    {
        const QDate hoy(2026, 3, 5);
        const QVariant nullDate(QMetaType::fromType<QDate>());
        // Null but typed variants, unlike the untyped QVariant() used further down.
        const QVariant nullDays(QMetaType::fromType<int>());
        // No days configured: never expires, also long after the change.
        QVERIFY(!app::ClaveCaducada(QVariant(QDate(2000, 1, 1)), nullDays, hoy));
        // No change date: expired, whatever the days.
        QVERIFY(app::ClaveCaducada(nullDate, QVariant(30), hoy));
        QVERIFY(app::ClaveCaducada(nullDate, nullDays, hoy));
        QVERIFY(app::ClaveCaducada(QVariant(), QVariant(30), hoy));
        // Values as the database driver delivers them.
        QVERIFY(app::ClaveCaducada(QVariant(QDate(2026, 1, 1)), QVariant(qlonglong(30)), QDate(2026, 2, 1)));
        QVERIFY(!app::ClaveCaducada(QVariant(QDate(2026, 1, 1)), QVariant(QStringLiteral("30")), QDate(2026, 1, 31)));
    }
};

// Builds main around a QCoreApplication, with no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstPasswords)
#include "tst_passwords.moc"
