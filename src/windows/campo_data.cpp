/*
 * Makes a date editor set to today, shown as dd/MM/yyyy, with a pop-up calendar.
 */
#include "campo_data.h"

#include <QDate>
#include <QDateEdit>

QDateEdit* CampoData(QWidget* pai, const char* nome) {
    auto* d = new QDateEdit(QDate::currentDate(), pai);
    d->setObjectName(nome);
    d->setDisplayFormat("dd/MM/yyyy");
    d->setCalendarPopup(true);
    return d;
}
