/* The platform's modal message box, as the demo uses it. */
#ifndef TX390_DEMO_MESSAGE_BOX_H
#define TX390_DEMO_MESSAGE_BOX_H

void show_message_box(const char* text, const char* caption);

#endif
