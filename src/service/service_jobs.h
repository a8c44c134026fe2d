#pragma once
// The workers of the service jobs, as the job table starts them.

namespace parvel {

// Service events; the record is ServiceEventRecord in jobData.
void serviceEventReadJob(void*);          // 10: "gIR"
void serviceEventConfirmJob(void*);       // 11: "aIR", "gIR"
void serviceEventResetJob(void*);         // 12: "rIR", "gIR"
void serviceEventPrintJob(void* eventId); // 55, 56, 57: "1", "2" or "3"

// The command console; the line is ConsoleJobData in jobData.
void consoleJob(void*); // 53

} // namespace parvel
