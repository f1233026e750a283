#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

// One submission receipt kept in a business record, with the values of HMRC's answer.
class TJSON_ClientSubmissionReceipt
{
public:
    QString ChargeRefNumber;
    QString FormBundleNumber;
    QString PaymentIndicator;
    QString PeriodKey; // the lookup key
    QString ProcessingDate;
    QString ReceiptID;
    QString ReceiptTimeStamp;

    static std::unique_ptr<TJSON_ClientSubmissionReceipt> FromJsonString(const QString& AJsonString);
    QString ToJsonString() const;

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("ChargeRefNumber", self.ChargeRefNumber);
        v("FormBundleNumber", self.FormBundleNumber);
        v("PaymentIndicator", self.PaymentIndicator);
        v("PeriodKey", self.PeriodKey);
        v("ProcessingDate", self.ProcessingDate);
        v("ReceiptID", self.ReceiptID);
        v("ReceiptTimeStamp", self.ReceiptTimeStamp);
    }
};

// One business: one line of Clients.dat.
class TJSON_Client
{
public:
    QString AccessToken;    // own OAuth tokens, used when the business has no agent
    QString AdditionalInfo; // notes, comma text
    QString Address;        // comma text
    QString AgentRef;       // Reference of the acting agent; empty for none
    QDate AuthorityGranted; // when its own tokens were granted; empty in older records
    QString ConsultationNumber;
    bool Deleted = false; // the line stays in the file and is hidden everywhere
    QString Excel1;       // box locations "sheet|cell" of the spreadsheet import
    QString Excel2;
    bool Excel2NotUsed = false;
    QString Excel3;
    bool Excel3Calculated = false;
    QString Excel4;
    QString Excel5;
    bool Excel5Calculated = false;
    QString Excel6;
    QString Excel7;
    QString Excel8;
    bool Excel8NotUsed = false;
    QString Excel9;
    bool Excel9NotUsed = false;
    bool ExcelDuplicateNames = false;
    QString RefreshToken;
    QString SearchRef;                                       // the business's name
    QList<TJSON_ClientSubmissionReceipt> SubmissionReceipts; // oldest first
    QString Vrn;

    static std::unique_ptr<TJSON_Client> FromJsonString(const QString& AJsonString);
    QString ToJsonString() const;

    // Appends a receipt; an earlier receipt for the same period key stays (lookups find the first).
    void AddSubmissionReceipt(const QString& AChargeRefNumber, const QString& AFormBundleNumber,
                              const QString& APaymentIndicator, const QString& APeriodKey,
                              const QString& AProcessingDate, const QString& AReceiptID,
                              const QString& AReceiptTimeStamp);

    template <class Self, class V> static void Fields(Self& self, V& v)
    {
        v("AccessToken", self.AccessToken);
        v("AdditionalInfo", self.AdditionalInfo);
        v("Address", self.Address);
        v("AgentRef", self.AgentRef);
        v("AuthorityGranted", self.AuthorityGranted);
        v("ConsultationNumber", self.ConsultationNumber);
        v("Deleted", self.Deleted);
        v("Excel1", self.Excel1);
        v("Excel2", self.Excel2);
        v("Excel2NotUsed", self.Excel2NotUsed);
        v("Excel3", self.Excel3);
        v("Excel3Calculated", self.Excel3Calculated);
        v("Excel4", self.Excel4);
        v("Excel5", self.Excel5);
        v("Excel5Calculated", self.Excel5Calculated);
        v("Excel6", self.Excel6);
        v("Excel7", self.Excel7);
        v("Excel8", self.Excel8);
        v("Excel8NotUsed", self.Excel8NotUsed);
        v("Excel9", self.Excel9);
        v("Excel9NotUsed", self.Excel9NotUsed);
        v("ExcelDuplicateNames", self.ExcelDuplicateNames);
        v("RefreshToken", self.RefreshToken);
        v("SearchRef", self.SearchRef);
        v("SubmissionReceipts", self.SubmissionReceipts);
        v("Vrn", self.Vrn);
    }
};
