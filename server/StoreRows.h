// The account and withdrawal rows as both stores name, read and write them: the column lists the
// statements use, the decoding of a result row in that column order, and the values a statement
// binds in the order of its placeholders. Only the SQL dialect (placeholders, casts, locks) stays
// with each store.
#pragma once

#include "Store.h"

#include <string>

// The account's columns after id, rev and token_hash, in the order of the Account fields.
#define VOSSIK_ACCOUNT_VALUE_COLUMNS                                                                                   \
    "country, version, n1, created_ms, level, usd, coins, strength, strength_base_ms, ad_day, ad_left, "               \
    "spin_day, spin_left, spin_id, spin_index, spin_amount, last_login_day, login_days, gcount, interstitials"
// What a SELECT of an account reads (ReadAccount's order) and what an INSERT writes (PutAccountInsert's).
#define VOSSIK_ACCOUNT_COLUMNS "id, rev, " VOSSIK_ACCOUNT_VALUE_COLUMNS
#define VOSSIK_ACCOUNT_INSERT_COLUMNS "token_hash, " VOSSIK_ACCOUNT_VALUE_COLUMNS
// A withdrawal's columns, read and written in this order.
#define VOSSIK_WITHDRAWAL_COLUMNS                                                                                      \
    "account_id, gcount, amount, account, account_name, email, account_company, created_ms, status"

namespace server {

// Row: Int(col) → int64_t, Int32(col) → int32_t, Text(col) → std::string, for one result row.
template <class Row> Account ReadAccount(const Row& r)
{
    Account a;
    int c = 0;
    a.id = r.Int(c++);
    a.rev = r.Int(c++);
    a.country = r.Text(c++);
    a.version = r.Text(c++);
    a.n1 = r.Int32(c++);
    a.createdMs = r.Int(c++);
    a.level = r.Int32(c++);
    a.usd = r.Int32(c++);
    a.coins = r.Int32(c++);
    a.strength = r.Int32(c++);
    a.strengthBaseMs = r.Int(c++);
    a.adDay = r.Int32(c++);
    a.adLeft = r.Int32(c++);
    a.spinDay = r.Int32(c++);
    a.spinLeft = r.Int32(c++);
    a.spinId = r.Int32(c++);
    a.spinIndex = r.Int32(c++);
    a.spinAmount = r.Int32(c++);
    a.lastLoginDay = r.Int32(c++);
    a.loginDays = r.Int32(c++);
    a.gcount = r.Int32(c++);
    a.interstitials = r.Int32(c++);
    return a;
}

template <class Row> Withdrawal ReadWithdrawal(const Row& r)
{
    Withdrawal w;
    w.accountId = r.Int(0);
    w.gcount = r.Int32(1);
    w.amount = r.Int32(2);
    w.account = r.Text(3);
    w.accountName = r.Text(4);
    w.email = r.Text(5);
    w.accountCompany = r.Text(6);
    w.createdMs = r.Int(7);
    w.status = r.Text(8);
    return w;
}

// Put: called with each value in turn (an integer or a std::string).

// The 21 values of an account's INSERT, in VOSSIK_ACCOUNT_INSERT_COLUMNS order.
template <class Put> void PutAccountInsert(const Account& a, const std::string& tokenHash, Put&& put)
{
    put(tokenHash);
    put(a.country);
    put(a.version);
    put(a.n1);
    put(a.createdMs);
    put(a.level);
    put(a.usd);
    put(a.coins);
    put(a.strength);
    put(a.strengthBaseMs);
    put(a.adDay);
    put(a.adLeft);
    put(a.spinDay);
    put(a.spinLeft);
    put(a.spinId);
    put(a.spinIndex);
    put(a.spinAmount);
    put(a.lastLoginDay);
    put(a.loginDays);
    put(a.gcount);
    put(a.interstitials);
}

// The 19 values of the UPDATE that writes after over before, numbered as its placeholders:
// 1–3 the differences of usd, coins and strength; 4 version, 5 level, 6 strength_base_ms,
// 7 ad_day, 8 ad_left, 9 spin_day, 10 spin_left, 11 spin_id, 12 spin_index, 13 spin_amount,
// 14 last_login_day, 15 login_days, 16 gcount, 17 interstitials; 18 the id and 19 the rev it
// must still have.
template <class Put> void PutAccountUpdate(const Account& before, const Account& after, Put&& put)
{
    put(int64_t{after.usd} - before.usd);
    put(int64_t{after.coins} - before.coins);
    put(int64_t{after.strength} - before.strength);
    put(after.version);
    put(after.level);
    put(after.strengthBaseMs);
    put(after.adDay);
    put(after.adLeft);
    put(after.spinDay);
    put(after.spinLeft);
    put(after.spinId);
    put(after.spinIndex);
    put(after.spinAmount);
    put(after.lastLoginDay);
    put(after.loginDays);
    put(after.gcount);
    put(after.interstitials);
    put(before.id);
    put(before.rev);
}

// The 9 values of a withdrawal's INSERT, in VOSSIK_WITHDRAWAL_COLUMNS order.
template <class Put> void PutWithdrawal(const Withdrawal& w, Put&& put)
{
    put(w.accountId);
    put(w.gcount);
    put(w.amount);
    put(w.account);
    put(w.accountName);
    put(w.email);
    put(w.accountCompany);
    put(w.createdMs);
    put(w.status);
}

}  // namespace server
