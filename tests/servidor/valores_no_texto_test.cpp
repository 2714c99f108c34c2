/*
 * Tests EscreveValores, which replaces each :name in SQL with what a callback returns for that
 * name. The cases show which colons stay as written: those inside single, double or back quotes,
 * those in comments, a lone colon, and the := of assignments. The helper wraps each name in angle
 * brackets, so the output shows where each replacement happened and which name was read.
 */
#include "servidor/valores_no_texto.h"

#include <gtest/gtest.h>

namespace {

// The brackets make every replacement visible; ":a" becomes "<a>" and text with no placeholder
// comes back unchanged.
QString escreve(const QString& sql) {
    return EscreveValores(sql, [](const QString& nome) { return "<" + nome + ">"; });
}

TEST(EscreveValores, ReplacesPlaceholdersOutsideQuotedTexts) {
    // "a=:a:b" gives "<a><b>" because a colon ends one name and starts the next. "2--:a" gives
    // "2--<a>" because dashes with no space after them open no comment.
    const std::pair<const char*, const char*> casos[] = {
        {"select * from t where a=:a and b = :b_2", "select * from t where a=<a> and b = <b_2>"},
        {"values (:a,:b)", "values (<a>,<b>)"},
        {"where x = ':a' or y = :a", "where x = ':a' or y = <a>"},
        {"where x = 'it''s :a' and y=:b", "where x = 'it''s :a' and y=<b>"},
        {"where x = 'a\\' :a' and y=:b", "where x = 'a\\' :a' and y=<b>"},
        {"select `c:a`, \":a\" from t where d=:d", "select `c:a`, \":a\" from t where d=<d>"},
        {"select date_format(d, '%H:%i') from t", "select date_format(d, '%H:%i') from t"},
        {"set @x := 1, @y = :y", "set @x := 1, @y = <y>"},
        {"where a=:a:b", "where a=<a><b>"},
        {"ends with a colon:", "ends with a colon:"},
        // Comments are copied as they stand, and a quote in one opens no text.
        {"select 1 -- :a\nwhere b=:b", "select 1 -- :a\nwhere b=<b>"},
        {"select 1 -- it's\nwhere b=:b", "select 1 -- it's\nwhere b=<b>"},
        {"select 1 # it's :a\nwhere b=:b", "select 1 # it's :a\nwhere b=<b>"},
        {"select /* it's :a */ :b", "select /* it's :a */ <b>"},
        {"select 1 -- :a", "select 1 -- :a"},
        {"select /* unclosed :a", "select /* unclosed :a"},
        {"select 2--:a", "select 2--<a>"},  // no space after the dashes: minus minus a value
        {"where x = '-- :a' and y=:b", "where x = '-- :a' and y=<b>"},
    };
    // Each case's own SQL is printed on failure, so the failing input is named.
    for (const auto& [sql, esperado] : casos) {
        EXPECT_EQ(escreve(sql), esperado) << sql;
    }
}

// The text returned for :a holds ":b" in quotes, and it must stay literal. Output is never scanned
// again, so b is replaced only where the input had it.
TEST(EscreveValores, AValueIsNeverReadAgain) {
    const QString sql = EscreveValores("where a = :a and b = :b", [](const QString& nome) {
        return nome == "a" ? QString("':b'") : QString("2");
    });
    EXPECT_EQ(sql, "where a = ':b' and b = 2");
}

}  // namespace
